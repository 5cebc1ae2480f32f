import { memo, useCallback, useId, useMemo, useRef, useState } from 'react';
import type { InputHTMLAttributes, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ZonesConfigEditorProps } from './types';
import type { ZoneEntry } from './modelTypes';
import { displayText } from '../shared';
import { StrongText } from '../shared';
import { filenameFromName } from '../store';
import type { ZoneClash } from '../store';
import { AddButton, TextField, useCardConfirmation } from './DeviceCard';
import type { CardControl } from './DeviceCard';
import { DeleteButton, DeleteWarning } from './DeleteControl';
import { useLatestRef, useStableKeys } from './hooks';
import { readIdText } from './joinReading';
import { asList, member } from './shape';

const DEFAULT_ICON = 'house.fill';

type UpdateZone = ZonesConfigEditorProps['onUpdateZone'];

interface ZoneCardProps {
  itemKey: string;
  index: number;
  /** The card's key for its delete warning (see `warningKeys`). */
  warningKey: string;
  entry: ZoneEntry;
  /** Another entry repeats the id (a hand-edited list). */
  idRepeated: boolean;
  /** What the store could not take yet: the typed id, the file name the name leads to. */
  clash: ZoneClash | undefined;
  filenameText: string;
  warningOpen: boolean;
  handlers: ZoneCardHandlers;
  warning: CardControl;
}

interface ZoneCardHandlers {
  update: (key: string, field: string, value: unknown) => void;
  typeFilename: (key: string, text: string) => void;
  focusFilename: (key: string | null) => void;
  commitFilename: (key: string) => void;
}

const numberText = (value: unknown): string =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : '';

/** A field of the card with its reason beside it while what it holds is refused. */
function CheckedInput({
  caption,
  error,
  ...input
}: { caption: string; error: string | undefined } & Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'id' | 'className'
>): ReactNode {
  const id = useId();
  const errorId = useId();
  const invalid = error !== undefined;
  return (
    <div className="form-group">
      <label className="form-label" htmlFor={id}>
        {caption}
      </label>
      <input
        {...input}
        id={id}
        className={invalid ? 'form-input error' : 'form-input'}
        aria-invalid={invalid || undefined}
        aria-describedby={invalid ? errorId : undefined}
      />
      {invalid ? (
        <span id={errorId} className="form-error">
          {error}
        </span>
      ) : null}
    </div>
  );
}

const ZoneCard = memo(function ZoneCard({
  itemKey,
  index,
  warningKey,
  entry,
  idRepeated,
  clash,
  filenameText,
  warningOpen,
  handlers,
  warning,
}: ZoneCardProps): ReactNode {
  const { t } = useTranslation();
  const id = member(entry, 'id');
  const idTaken = idRepeated || clash?.id !== undefined;
  const takenFile = clash?.filename;
  return (
    <div className="card">
      <div className="card-header">
        <span className="card-title">{t('zonesConfig.zoneTitle', { id: displayText(id) })}</span>
        {warningOpen ? null : <DeleteButton title={t('common.delete')} onAsk={() => warning.ask(warningKey)} />}
      </div>
      <div className="zone-form">
        <CheckedInput
          caption={t('form.id')}
          type="number"
          min={1}
          value={numberText(clash?.id ?? id)}
          error={idTaken ? t('form.idUsed') : undefined}
          onChange={(e) => handlers.update(itemKey, 'id', readIdText(e.currentTarget.value))}
        />
        <CheckedInput
          caption={t('form.name')}
          type="text"
          placeholder={t('form.namePlaceholder')}
          value={displayText(member(entry, 'name'))}
          error={takenFile === undefined ? undefined : t('form.fileTaken', { filename: takenFile })}
          onChange={(e) => handlers.update(itemKey, 'name', e.currentTarget.value)}
        />
        <TextField
          caption={t('form.filename')}
          hint={t('form.filenameHint')}
          placeholder={t('form.filenamePlaceholder')}
          suffix=".json"
          note={t('form.filenameCharsHint')}
          value={filenameText}
          onChange={(text) => handlers.typeFilename(itemKey, text)}
          onFocus={() => handlers.focusFilename(itemKey)}
          onLeave={() => {
            handlers.focusFilename(null);
            handlers.commitFilename(itemKey);
          }}
        />
        <TextField
          caption={t('form.icon')}
          hint={t('form.iconHint')}
          placeholder={t('form.iconPlaceholder')}
          value={displayText(member(entry, 'icon'))}
          onChange={(text) => handlers.update(itemKey, 'icon', text)}
        />
      </div>
      {warningOpen ? (
        <DeleteWarning
          question={t('zonesConfig.deleteConfirm')}
          cancelLabel={t('zonesConfig.cancelButton')}
          confirmLabel={t('zonesConfig.deleteButton')}
          onCancel={warning.cancel}
          onConfirm={() => warning.confirm(index)}
        >
          <StrongText k="zonesConfig.deleteWarning" values={{ filename: displayText(member(entry, 'filename')) }} />
          <br />
          {t('zonesConfig.deleteIrreversible')}
        </DeleteWarning>
      ) : null}
    </div>
  );
});

function AddZoneForm({
  name,
  icon,
  creating,
  onName,
  onIcon,
  onCancel,
  onCreate,
}: {
  name: string;
  icon: string;
  creating: boolean;
  onName: (text: string) => void;
  onIcon: (text: string) => void;
  onCancel: () => void;
  onCreate: () => void;
}): ReactNode {
  const { t } = useTranslation();
  return (
    <div className="card card-add">
      <div className="card-header">
        <span className="card-title">{t('zonesConfig.newZone')}</span>
        <button type="button" className="btn btn-small btn-secondary" onClick={onCancel}>
          {t('zonesConfig.cancel')}
        </button>
      </div>
      <div className="zone-form">
        <TextField
          caption={t('form.name')}
          placeholder={t('form.namePlaceholder')}
          value={name}
          autoFocus
          onChange={onName}
        />
        {name.length > 0 ? (
          <TextField caption={t('form.fileCreated')} value={`${filenameFromName(name)}.json`} readOnly />
        ) : null}
        <TextField
          caption={t('form.icon')}
          placeholder={t('form.iconPlaceholder')}
          note={t('form.iconSuggestions')}
          value={icon}
          onChange={onIcon}
        />
        <button type="button" className="btn btn-primary" disabled={name.trim() === '' || creating} onClick={onCreate}>
          {t('zonesConfig.createZone')}
        </button>
      </div>
    </div>
  );
}

export function ZonesConfigEditor(props: ZonesConfigEditorProps): ReactNode {
  const { t } = useTranslation();
  const latest = useLatestRef(props);
  const zones = asList(props.zonesConfig?.zones) as readonly ZoneEntry[];
  const keys = useStableKeys(zones);

  const [showAddForm, setShowAddForm] = useState(false);
  const [newZoneName, setNewZoneName] = useState('');
  const [newZoneIcon, setNewZoneIcon] = useState(DEFAULT_ICON);
  const [creating, setCreating] = useState(false);
  const creatingRef = useRef(false);

  // Typed file names by card; replaced whenever the store's list changes, except the text of
  // the field being typed in, so that a store change landing mid-typing does not wipe it.
  const [filenameDrafts, setFilenameDrafts] = useState<ReadonlyMap<string, string>>(new Map());
  const [draftsFor, setDraftsFor] = useState(zones);
  const [focusedFile, setFocusedFile] = useState<string | null>(null);
  let drafts = filenameDrafts;
  if (draftsFor !== zones) {
    const focused = focusedFile;
    const kept = focused !== null ? filenameDrafts.get(focused) : undefined;
    drafts = kept !== undefined && keys.includes(focused!) ? new Map([[focused!, kept]]) : new Map();
    setDraftsFor(zones);
    setFilenameDrafts(drafts);
  }
  const draftsRef = useLatestRef(drafts);

  const keyIndex = useMemo(() => new Map(keys.map((k, i) => [k, i])), [keys]);
  const keyIndexRef = useLatestRef(keyIndex);
  const entryOf = useCallback(
    (key: string): ZoneEntry | undefined => {
      const i = keyIndexRef.current.get(key);
      return i === undefined ? undefined : (asList(latest.current.zonesConfig?.zones)[i] as ZoneEntry);
    },
    [keyIndexRef, latest],
  );

  // A warning asks about one zone id: keyed by card and id, an id edit closes it, and no card
  // that takes the id afterwards inherits it.
  const warningKeys = useMemo(
    () => keys.map((key, i) => `${key}:${JSON.stringify(member(zones[i], 'id'))}`),
    [keys, zones],
  );
  const { pendingKey, control: warning } = useCardConfirmation(warningKeys, (index) => {
    const entry = zones[index];
    if (entry) void latest.current.onDeleteZone(member(entry, 'id') as number);
  });

  const handlers = useMemo<ZoneCardHandlers>(() => {
    const send: (...args: Parameters<UpdateZone>) => unknown = (id, field, value) =>
      latest.current.onUpdateZone(id, field, value);
    return {
      update: (key, field, value) => {
        const entry = entryOf(key);
        if (entry) send(member(entry, 'id') as number, field, value);
      },
      typeFilename: (key, text) => setFilenameDrafts((m) => new Map(m).set(key, text)),
      focusFilename: (key) => setFocusedFile(key),
      commitFilename: (key) => {
        const entry = entryOf(key);
        if (!entry) return;
        const stored = member(entry, 'filename');
        const trimmed = (draftsRef.current.get(key) ?? displayText(stored)).trim();
        if (trimmed !== '' && trimmed !== stored) send(member(entry, 'id') as number, 'filename', trimmed);
      },
    };
  }, [entryOf, latest, draftsRef]);

  const idCounts = useMemo(() => {
    const counts = new Map<unknown, number>();
    for (const entry of zones) {
      const id = member(entry, 'id');
      counts.set(id, (counts.get(id) ?? 0) + 1);
    }
    return counts;
  }, [zones]);

  const create = async () => {
    const name = newZoneName.trim();
    if (name === '' || creatingRef.current) return;
    creatingRef.current = true;
    setCreating(true);
    try {
      await latest.current.onAddZone(name, newZoneIcon);
    } catch {
      // The store reports its own failures in its error text.
    }
    creatingRef.current = false;
    setCreating(false);
    setNewZoneName('');
    setNewZoneIcon(DEFAULT_ICON);
    setShowAddForm(false);
  };

  const error = props.error;
  return (
    <>
      <div className="card">
        <div className="card-header">
          <span className="card-title">{t('zonesConfig.title')}</span>
        </div>
        <p className="text-muted">
          {zones.length === 0 ? t('zonesConfig.emptyProject') : t('zonesConfig.zonesCount', { count: zones.length })}
        </p>
      </div>
      {error !== null && error !== undefined && error !== '' ? (
        <div className="card card-error">
          <p>{`⚠️ ${displayText(error)}`}</p>
        </div>
      ) : null}
      {zones.map((entry, index) => {
        const key = keys[index]!;
        const typed = drafts.get(key);
        return (
          <ZoneCard
            key={key}
            itemKey={key}
            index={index}
            warningKey={warningKeys[index]!}
            entry={entry}
            idRepeated={(idCounts.get(member(entry, 'id')) ?? 0) > 1}
            clash={props.zoneClashes.get(member(entry, 'id') as number)}
            filenameText={typed ?? displayText(member(entry, 'filename'))}
            warningOpen={pendingKey === warningKeys[index]}
            handlers={handlers}
            warning={warning}
          />
        );
      })}
      {showAddForm ? (
        <AddZoneForm
          name={newZoneName}
          icon={newZoneIcon}
          creating={creating}
          onName={setNewZoneName}
          onIcon={setNewZoneIcon}
          onCancel={() => setShowAddForm(false)}
          onCreate={() => void create()}
        />
      ) : (
        <AddButton label={t('zonesConfig.addZone')} onClick={() => setShowAddForm(true)} />
      )}
    </>
  );
}
