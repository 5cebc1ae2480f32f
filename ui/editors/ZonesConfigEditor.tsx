import { memo, useCallback, useId, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent, MouseEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ZonesConfigEditorProps } from './types';
import type { ZoneEntry } from './modelTypes';
import { displayText } from '../shared';
import { StrongText } from '../shared';
import { filenameFromName } from '../store';
import { useLatestRef, useStableKeys } from './hooks';
import { readIdText } from './joinReading';
import { asList, member } from './shape';

const DEFAULT_ICON = 'house.fill';

type UpdateZone = ZonesConfigEditorProps['onUpdateZone'];

interface PendingDelete {
  key: string;
  id: unknown;
}

interface ZoneCardProps {
  itemKey: string;
  entry: ZoneEntry;
  idTaken: boolean;
  filenameText: string;
  /** The name typed while this card's name changes are still running in the store. */
  nameDraft: string | undefined;
  warningOpen: boolean;
  handlers: ZoneCardHandlers;
}

interface ZoneCardHandlers {
  update: (key: string, field: string, value: unknown) => void;
  changeName: (key: string, text: string) => void;
  typeFilename: (key: string, text: string) => void;
  focusFilename: (key: string | null) => void;
  commitFilename: (key: string) => void;
  askDelete: (key: string) => void;
  cancelDelete: () => void;
  confirmDelete: (key: string) => void;
}

const numberText = (value: unknown): string =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : '';

const ZoneCard = memo(function ZoneCard({
  itemKey,
  entry,
  idTaken,
  filenameText,
  nameDraft,
  warningOpen,
  handlers,
}: ZoneCardProps): ReactNode {
  const { t } = useTranslation();
  const ids = { id: useId(), name: useId(), file: useId(), icon: useId() };
  const id = member(entry, 'id');
  return (
    <div className="card">
      <div className="card-header">
        <span className="card-title">{t('zonesConfig.zoneTitle', { id: displayText(id) })}</span>
        {warningOpen ? null : (
          <button
            type="button"
            className="btn btn-small btn-danger"
            title={t('common.delete')}
            onClick={() => handlers.askDelete(itemKey)}
          >
            🗑️
          </button>
        )}
      </div>
      <div className="zone-form">
        <div className="form-group">
          <label className="form-label" htmlFor={ids.id}>
            {t('form.id')}
          </label>
          <input
            id={ids.id}
            type="number"
            className={idTaken ? 'form-input error' : 'form-input'}
            min={1}
            value={numberText(id)}
            onChange={(e) => handlers.update(itemKey, 'id', readIdText(e.currentTarget.value))}
          />
          {idTaken ? <span className="form-error">{t('form.idUsed')}</span> : null}
        </div>
        <div className="form-group">
          <label className="form-label" htmlFor={ids.name}>
            {t('form.name')}
          </label>
          <input
            id={ids.name}
            type="text"
            className="form-input"
            placeholder={t('form.namePlaceholder')}
            value={nameDraft ?? displayText(member(entry, 'name'))}
            onChange={(e) => handlers.changeName(itemKey, e.currentTarget.value)}
          />
        </div>
        <div className="form-group">
          <label className="form-label" htmlFor={ids.file}>
            {t('form.filename')} <span className="label-hint">{t('form.filenameHint')}</span>
          </label>
          <div className="filename-input-group">
            <input
              id={ids.file}
              type="text"
              className="form-input"
              placeholder={t('form.filenamePlaceholder')}
              value={filenameText}
              onChange={(e) => handlers.typeFilename(itemKey, e.currentTarget.value)}
              onFocus={() => handlers.focusFilename(itemKey)}
              onBlur={() => {
                handlers.focusFilename(null);
                handlers.commitFilename(itemKey);
              }}
              onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
                if (e.key === 'Enter') e.currentTarget.blur();
              }}
            />
            <span className="filename-extension">.json</span>
          </div>
          <p className="form-hint">{t('form.filenameCharsHint')}</p>
        </div>
        <div className="form-group">
          <label className="form-label" htmlFor={ids.icon}>
            {t('form.icon')} <span className="label-hint">{t('form.iconHint')}</span>
          </label>
          <input
            id={ids.icon}
            type="text"
            className="form-input"
            placeholder={t('form.iconPlaceholder')}
            value={displayText(member(entry, 'icon'))}
            onChange={(e) => handlers.update(itemKey, 'icon', e.currentTarget.value)}
          />
        </div>
      </div>
      {warningOpen ? (
        <div className="delete-warning" role="alertdialog" aria-label={t('zonesConfig.deleteConfirm')}>
          <p className="delete-warning-title">{t('zonesConfig.deleteConfirm')}</p>
          <p className="delete-warning-text">
            <StrongText k="zonesConfig.deleteWarning" values={{ filename: displayText(member(entry, 'filename')) }} />
            <br />
            {t('zonesConfig.deleteIrreversible')}
          </p>
          <div className="delete-warning-actions">
            <button type="button" className="btn btn-secondary" onClick={handlers.cancelDelete}>
              {t('zonesConfig.cancelButton')}
            </button>
            <button
              type="button"
              className="btn btn-danger"
              onClick={(e: MouseEvent) => {
                // The second click of a double click is never a confirmation.
                if (e.detail <= 1) handlers.confirmDelete(itemKey);
              }}
            >
              {t('zonesConfig.deleteButton')}
            </button>
          </div>
        </div>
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
  const ids = { name: useId(), preview: useId(), icon: useId() };
  return (
    <div className="card card-add">
      <div className="card-header">
        <span className="card-title">{t('zonesConfig.newZone')}</span>
        <button type="button" className="btn btn-small btn-secondary" onClick={onCancel}>
          {t('zonesConfig.cancel')}
        </button>
      </div>
      <div className="zone-form">
        <div className="form-group">
          <label className="form-label" htmlFor={ids.name}>
            {t('form.name')}
          </label>
          <input
            id={ids.name}
            type="text"
            className="form-input"
            placeholder={t('form.namePlaceholder')}
            value={name}
            autoFocus
            onChange={(e) => onName(e.currentTarget.value)}
          />
        </div>
        {name.length > 0 ? (
          <div className="form-group">
            <label className="form-label" htmlFor={ids.preview}>
              {t('form.fileCreated')}
            </label>
            <input
              id={ids.preview}
              type="text"
              className="form-input form-input-readonly"
              readOnly
              value={`${filenameFromName(name)}.json`}
            />
          </div>
        ) : null}
        <div className="form-group">
          <label className="form-label" htmlFor={ids.icon}>
            {t('form.icon')}
          </label>
          <input
            id={ids.icon}
            type="text"
            className="form-input"
            placeholder={t('form.iconPlaceholder')}
            value={icon}
            onChange={(e) => onIcon(e.currentTarget.value)}
          />
          <p className="form-hint">{t('form.iconSuggestions')}</p>
        </div>
        <button
          type="button"
          className="btn btn-primary"
          disabled={name.trim() === '' || creating}
          onClick={onCreate}
        >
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

  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);

  // Typed file names by card; replaced whenever the store's list changes, except the text of
  // the field being typed in, so that a store change landing mid-typing does not wipe it.
  const [filenameDrafts, setFilenameDrafts] = useState<ReadonlyMap<string, string>>(new Map());
  const [draftsFor, setDraftsFor] = useState(zones);
  const focusedFile = useRef<string | null>(null);
  let drafts = filenameDrafts;
  if (draftsFor !== zones) {
    const focused = focusedFile.current;
    const kept = focused !== null ? filenameDrafts.get(focused) : undefined;
    drafts = kept !== undefined && keys.includes(focused!) ? new Map([[focused!, kept]]) : new Map();
    setDraftsFor(zones);
    setFilenameDrafts(drafts);
  }
  const draftsRef = useLatestRef(drafts);

  // Name changes that move the zone file land in the list only once the move ends; while any
  // of a card's changes is running, the field shows what was typed.
  const [nameDrafts, setNameDrafts] = useState<ReadonlyMap<string, string>>(new Map());
  const namePending = useRef(new Map<string, number>());

  const keyIndex = useMemo(() => new Map(keys.map((k, i) => [k, i])), [keys]);
  const keyIndexRef = useLatestRef(keyIndex);
  const entryOf = useCallback(
    (key: string): ZoneEntry | undefined => {
      const i = keyIndexRef.current.get(key);
      return i === undefined ? undefined : (asList(latest.current.zonesConfig?.zones)[i] as ZoneEntry);
    },
    [keyIndexRef, latest],
  );

  // A warning belongs to one card and the id it showed; an id edit or a delete closes it.
  let warning = pendingDelete;
  if (warning !== null) {
    const i = keyIndex.get(warning.key);
    if (i === undefined || member(zones[i], 'id') !== warning.id) {
      warning = null;
      setPendingDelete(null);
    }
  }

  const handlers = useMemo<ZoneCardHandlers>(() => {
    const send: (...args: Parameters<UpdateZone>) => unknown = (id, field, value) =>
      latest.current.onUpdateZone(id, field, value);
    return {
      update: (key, field, value) => {
        const entry = entryOf(key);
        if (entry) send(member(entry, 'id') as number, field, value);
      },
      changeName: (key, text) => {
        const entry = entryOf(key);
        if (!entry) return;
        setNameDrafts((m) => new Map(m).set(key, text));
        namePending.current.set(key, (namePending.current.get(key) ?? 0) + 1);
        const settle = () => {
          const left = (namePending.current.get(key) ?? 1) - 1;
          if (left > 0) {
            namePending.current.set(key, left);
            return;
          }
          namePending.current.delete(key);
          setNameDrafts((m) => {
            const next = new Map(m);
            next.delete(key);
            return next;
          });
        };
        let result: unknown;
        try {
          result = send(member(entry, 'id') as number, 'name', text);
        } finally {
          void Promise.resolve(result).then(settle, settle);
        }
      },
      typeFilename: (key, text) => setFilenameDrafts((m) => new Map(m).set(key, text)),
      focusFilename: (key) => {
        focusedFile.current = key;
      },
      commitFilename: (key) => {
        const entry = entryOf(key);
        if (!entry) return;
        const stored = member(entry, 'filename');
        const trimmed = (draftsRef.current.get(key) ?? displayText(stored)).trim();
        if (trimmed !== '' && trimmed !== stored) send(member(entry, 'id') as number, 'filename', trimmed);
      },
      askDelete: (key) => {
        const entry = entryOf(key);
        if (entry) setPendingDelete({ key, id: member(entry, 'id') });
      },
      cancelDelete: () => setPendingDelete(null),
      confirmDelete: (key) => {
        const entry = entryOf(key);
        setPendingDelete(null);
        if (entry) void latest.current.onDeleteZone(member(entry, 'id') as number);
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
    } finally {
      creatingRef.current = false;
      setCreating(false);
      setNewZoneName('');
      setNewZoneIcon(DEFAULT_ICON);
      setShowAddForm(false);
    }
  };

  const error = props.error;
  return (
    <>
      <div className="card">
        <div className="card-header">
          <span className="card-title">{t('zonesConfig.title')}</span>
        </div>
        <p className="text-muted">
          {zones.length === 0
            ? t('zonesConfig.emptyProject')
            : t('zonesConfig.zonesCount', { count: zones.length })}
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
            entry={entry}
            idTaken={(idCounts.get(member(entry, 'id')) ?? 0) > 1}
            filenameText={typed ?? displayText(member(entry, 'filename'))}
            nameDraft={nameDrafts.get(key)}
            warningOpen={warning !== null && warning.key === key}
            handlers={handlers}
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
        <button
          type="button"
          className="btn btn-secondary"
          style={{ marginTop: 16 }}
          onClick={() => setShowAddForm(true)}
        >
          {t('zonesConfig.addZone')}
        </button>
      )}
    </>
  );
}
