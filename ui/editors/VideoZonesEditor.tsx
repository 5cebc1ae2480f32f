import { memo, useId, useMemo, useState } from 'react';
import type { ReactNode } from 'react';
import type { VideoZonesEditorProps } from './types';
import { AddButton, CheckboxField, TextField, useT } from './DeviceCard';
import { DeviceListPanel, byPlace } from './DeviceListPanel';
import type { CardBodyProps, Category, OpsRef } from './DeviceListPanel';
import { DeleteControl } from './DeleteControl';
import { VideoJoinInput } from './JoinNumberInput';
import { useLatestCallback, useLatestRef, useStableKeys } from './hooks';
import { readIdText } from './joinReading';
import { asList, joinAt, member } from './shape';
import { videoKind } from '../model';
import type { VideoDigitalKey } from '../model';

// Each section's keys are the model's (VIDEO_DIGITAL_KEYS), each with its caption.
const navFields: ReadonlyArray<readonly [string, VideoDigitalKey]> = [
  ['⬆️ Up', 'arrow_up'],
  ['⬇️ Down', 'arrow_down'],
  ['⬅️ Left', 'arrow_left'],
  ['➡️ Right', 'arrow_right'],
  ['✅ Enter', 'enter'],
  ['☰ Menu', 'menu'],
  ['✕ Exit', 'exit'],
];

const playbackFields: ReadonlyArray<readonly [string, VideoDigitalKey]> = [
  ['▶️ Play', 'play'],
  ['⏸️ Pause', 'pause'],
  ['⏹️ Stop', 'stop'],
  ['⏭️ Next', 'next'],
  ['⏮️ Prev', 'prev'],
];

const keypadFields: ReadonlyArray<readonly [string, string]> = Array.from(
  { length: 10 },
  (_, d) => [String(d), `key_${d}`] as const,
);

interface SourcePending {
  video: number;
  source: number;
}

interface SourceControl {
  ask: (video: number, source: number) => void;
  cancel: () => void;
  confirm: (video: number, source: number) => void;
}

function Section({
  caption,
  open,
  onToggle,
  children,
}: {
  caption: string;
  open: boolean;
  onToggle: () => void;
  children: ReactNode;
}): ReactNode {
  return (
    <div className="collapsible-section">
      <button type="button" className="section-header" aria-expanded={open} onClick={onToggle}>
        {`${open ? '▼' : '▶'} ${caption}`}
      </button>
      {open ? children : null}
    </div>
  );
}

function SourceItem({
  source,
  at,
  index,
  confirming,
  sourceControl,
  ops,
}: {
  source: unknown;
  /** The video zone's current position. */
  at: { readonly current: number };
  index: number;
  confirming: boolean;
  sourceControl: SourceControl;
  ops: OpsRef<VideoZonesEditorProps>;
}): ReactNode {
  const t = useT();
  const idField = useId();
  const id = member(source, 'id');
  const update = (partial: Parameters<VideoZonesEditorProps['onUpdateVideoSource']>[2]) =>
    ops.current.onUpdateVideoSource(at.current, index, partial);
  return (
    <div className="source-item">
      <div className="source-header">
        <span className="source-title">{`Source #${index + 1}`}</span>
        <DeleteControl
          open={confirming}
          withText={false}
          onAsk={() => sourceControl.ask(at.current, index)}
          onCancel={sourceControl.cancel}
          onConfirm={() => sourceControl.confirm(at.current, index)}
        />
      </div>
      <div className="source-fields">
        <div className="form-group">
          <label className="form-label" htmlFor={idField}>
            ID
          </label>
          <input
            id={idField}
            type="number"
            className="form-input form-input-small"
            placeholder="ID"
            value={typeof id === 'number' && Number.isFinite(id) && id !== 0 ? String(id) : ''}
            onChange={(e) => update({ id: readIdText(e.currentTarget.value) })}
          />
        </div>
        <TextField
          caption={t('video.name')}
          value={member(source, 'name')}
          placeholder="Apple TV, BluRay..."
          onChange={(name) => update({ name })}
        />
        <TextField
          caption={t('form.icon')}
          value={member(source, 'icon')}
          placeholder="tv.fill, applelogo..."
          onChange={(icon) => update({ icon })}
        />
        <CheckboxField
          caption={t('video.keypad')}
          checked={member(source, 'show_keypad') === true}
          onChange={(show_keypad) => update({ show_keypad })}
        />
      </div>
    </div>
  );
}

/** The card's share of the panel's own state. */
interface VideoCardState {
  /** The source of this card whose confirmation is open, if any. */
  pendingSource: number | null;
  sourceControl: SourceControl;
  openSections: ReadonlySet<string>;
  toggleSection: (key: string) => void;
}

function VideoBody({
  record,
  at,
  pendingSource,
  sourceControl,
  openSections,
  toggleSection,
  ops,
}: CardBodyProps<VideoZonesEditorProps> & VideoCardState): ReactNode {
  const t = useT();
  const sources = asList(member(record, 'sources'));
  const sourceKeys = useStableKeys(sources);
  const command = (key: string, caption: string) => (
    <VideoJoinInput
      key={key}
      compact
      label={caption}
      value={joinAt(record, 'digital', key)}
      onChange={(v) => ops.current.onUpdateVideoCommand(at.current, 'digital', key, v)}
    />
  );
  const grid = (fields: ReadonlyArray<readonly [string, string]>, className: string) => (
    <div className={`crestron-grid ${className}`}>{fields.map(([caption, key]) => command(key, caption))}</div>
  );
  const section = (key: string, caption: string, content: () => ReactNode) => (
    <Section caption={caption} open={openSections.has(key)} onToggle={() => toggleSection(key)}>
      {openSections.has(key) ? content() : null}
    </Section>
  );
  return (
    <>
      <TextField
        caption={t('video.name')}
        value={member(record, 'name')}
        placeholder="Ex: TV Salon, Projecteur..."
        onChange={(name) => ops.current.onUpdateVideoZone(at.current, { name })}
      />
      <div className="form-group">
        <VideoJoinInput
          label={t('video.sourceSelect')}
          value={joinAt(record, 'ushort', 'source_select')}
          onChange={(v) => ops.current.onUpdateVideoCommand(at.current, 'ushort', 'source_select', v)}
        />
      </div>
      {section('nav', t('video.navigation'), () => grid(navFields, 'compact-grid'))}
      {section('playback', t('video.playback'), () => grid(playbackFields, 'compact-grid'))}
      {section('keypad', t('video.keypad'), () => grid(keypadFields, 'keypad-grid'))}
      {section('sources', `${t('video.sources')} (${sources.length})`, () => (
        <>
          <div className="sources-list">
            {sources.map((source, s) => (
              <SourceItem
                key={sourceKeys[s]}
                source={source}
                at={at}
                index={s}
                confirming={pendingSource === s}
                sourceControl={sourceControl}
                ops={ops}
              />
            ))}
          </div>
          <div>
            <button
              type="button"
              className="btn btn-secondary btn-small"
              onClick={() => ops.current.onAddVideoSource(at.current)}
            >
              {t('video.addSource')}
            </button>
          </div>
        </>
      ))}
    </>
  );
}

const videoCategory: Category<VideoZonesEditorProps, VideoCardState> = {
  listKey: videoKind.key,
  issues: byPlace(videoKind.issueKind),
  empty: (t) => t('video.empty'),
  title: (_, t, n) => `📺 ${t('video.title')} #${n}`,
  Body: memo(VideoBody),
  remove: (p, i) => p.onDeleteVideoZone(i),
  AddControl: ({ ops }) => <AddButton label={useT()('video.addVideo')} onClick={() => ops.current.onAddVideoZone()} />,
};

export function VideoZonesEditor(props: VideoZonesEditorProps): ReactNode {
  const ops = useLatestRef(props);
  const [pendingSource, setPendingSource] = useState<SourcePending | null>(null);
  const sourceControl = useMemo<SourceControl>(
    () => ({
      ask: (video, source) => setPendingSource({ video, source }),
      cancel: () => setPendingSource(null),
      confirm: (video, source) => {
        ops.current.onDeleteVideoSource(video, source);
        setPendingSource(null);
      },
    }),
    [ops],
  );
  const toggleSection = useLatestCallback((key: string) => props.onToggleSection(key));
  const openSections = props.openSections;
  return (
    <DeviceListPanel
      category={videoCategory}
      props={props}
      extra={(index) => ({
        pendingSource: pendingSource && pendingSource.video === index ? pendingSource.source : null,
        sourceControl,
        openSections,
        toggleSection,
      })}
      // Deleting a video zone shifts the sources of the later ones: a source confirmation on it
      // or after it would point at another source, so it closes.
      onRemoved={(index) => setPendingSource((p) => (p && p.video >= index ? null : p))}
    />
  );
}
