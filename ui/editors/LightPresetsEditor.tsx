import { memo, useId } from 'react';
import type { ReactNode } from 'react';
import type { LightPresetsEditorProps } from './types';
import type { ValidationIssue } from './modelTypes';
import { AddButton, DeviceCardFrame, TextField, useCardConfirmation, useCards, useT } from './DeviceCard';
import type { CardControl } from './DeviceCard';
import type { OpsRef } from './DeviceListPanel';
import { zoneIssues } from './DeviceListPanel';
import { useLatestRef } from './hooks';
import { selectPresetIssues } from './issueSelection';
import { joinDisplay, readPresetJoinText } from './joinReading';
import { deviceList, fieldText, member } from './shape';
import { SF_SYMBOLS_URL } from './config';

export const presetIconSuggestions: ReadonlyArray<{ readonly value: string; readonly label: string }> = [
  { value: 'sunrise.fill', label: '🌅 Sunrise' },
  { value: 'sun.max.fill', label: '☀️ Sun Max' },
  { value: 'sunset.fill', label: '🌇 Sunset' },
  { value: 'moon.stars.fill', label: '🌙 Moon Stars' },
  { value: 'moon.fill', label: '🌑 Moon' },
  { value: 'power', label: '⏻ Power' },
  { value: 'lightbulb.fill', label: '💡 Lightbulb' },
  { value: 'sparkles', label: '✨ Sparkles' },
  { value: 'party.popper.fill', label: '🎉 Party' },
  { value: 'tv.fill', label: '📺 TV' },
  { value: 'book.fill', label: '📖 Book' },
  { value: 'bed.double.fill', label: '🛏️ Bed' },
  { value: 'figure.walk', label: '🚶 Walk' },
  { value: 'house.fill', label: '🏠 House' },
];

interface PresetCardProps {
  itemKey: string;
  record: unknown;
  index: number;
  issues: readonly ValidationIssue[];
  confirming: boolean;
  control: CardControl;
  ops: OpsRef<LightPresetsEditorProps>;
}

const PresetBody = memo(function PresetBody({
  record,
  at,
  ops,
}: {
  record: unknown;
  at: { readonly current: number };
  ops: OpsRef<LightPresetsEditorProps>;
}): ReactNode {
  const t = useT();
  const joinId = useId();
  const iconId = useId();
  const update = (partial: Parameters<LightPresetsEditorProps['onUpdateLightPreset']>[1]) =>
    ops.current.onUpdateLightPreset(at.current, partial);
  return (
    <div className="device-form">
      <TextField
        caption={t('presets.name')}
        value={member(record, 'name')}
        placeholder={t('presets.namePlaceholder')}
        onChange={(text) => update({ name: text })}
      />
      <div className="form-group">
        <label className="form-label" htmlFor={joinId}>
          {t('presets.joinId')}
        </label>
        <input
          id={joinId}
          type="number"
          className="form-input"
          placeholder={t('presets.joinIdPlaceholder')}
          min={0}
          value={joinDisplay(member(record, 'join_id'))}
          onChange={(e) => update({ join_id: readPresetJoinText(e.currentTarget.value) })}
        />
      </div>
      <div className="form-group">
        <label className="form-label" htmlFor={iconId}>
          {t('presets.icon')}
        </label>
        <div className="icon-input-group">
          <input
            id={iconId}
            type="text"
            className="form-input"
            placeholder={t('presets.iconPlaceholder')}
            value={fieldText(member(record, 'icon'))}
            onChange={(e) => update({ icon: e.currentTarget.value })}
          />
          <select
            className="form-input form-input-small"
            style={{ width: 'auto', minWidth: 150 }}
            value=""
            onChange={(e) => {
              const icon = e.currentTarget.value;
              if (icon !== '') update({ icon });
            }}
          >
            <option value="">{t('presets.iconSuggestions')}</option>
            {presetIconSuggestions.map((s) => (
              <option key={s.value} value={s.value}>
                {s.label}
              </option>
            ))}
          </select>
        </div>
        <p className="form-hint">
          {/* Left to the native opener's link handling, which sends it to the system browser. */}
          <a href={SF_SYMBOLS_URL} target="_blank" rel="noopener noreferrer">
            {t('presets.sfSymbolsLink')}
          </a>
        </p>
      </div>
    </div>
  );
});

const PresetCard = memo(function PresetCard({
  itemKey,
  record,
  index,
  issues,
  confirming,
  control,
  ops,
}: PresetCardProps): ReactNode {
  const at = useLatestRef(index);
  const name = member(record, 'name');
  const title = typeof name === 'string' && name !== '' ? `🎨 ${name}` : `🎨 Preset #${index + 1}`;
  return (
    <DeviceCardFrame
      itemKey={itemKey}
      index={index}
      title={title}
      issues={issues}
      confirming={confirming}
      control={control}
    >
      <PresetBody record={record} at={at} ops={ops} />
    </DeviceCardFrame>
  );
});

export function LightPresetsEditor(props: LightPresetsEditorProps): ReactNode {
  const t = useT();
  const ops = useLatestRef(props);
  const list = deviceList(props.zone.data, 'light_presets');
  const errors = zoneIssues(props.zone);
  const { keys, issues, drawCards } = useCards(list, (drawn) => {
    const all = selectPresetIssues(errors, list.length);
    return drawn ? drawn.map((i) => all[i]!) : all;
  }, [
    errors,
    list.length,
  ]);
  const { pendingKey, control } = useCardConfirmation(keys, (index) =>
    ops.current.onDeleteLightPreset(index),
  );
  return (
    <>
      {list.length === 0 ? (
        <div className="card">
          <p className="text-muted text-center">{t('presets.empty')}</p>
          <p className="text-muted text-center" style={{ marginTop: 8, fontSize: 13 }}>
            {t('presets.emptyHint')}
          </p>
        </div>
      ) : null}
      {drawCards((index) => {
        const record = list[index];
        const key = keys[index]!;
        return (
          <PresetCard
            key={key}
            itemKey={key}
            record={record}
            index={index}
            issues={issues[index]!}
            confirming={pendingKey === key}
            control={control}
            ops={ops}
          />
        );
      })}
      <AddButton label={t('presets.addPreset')} onClick={() => ops.current.onAddLightPreset()} />
    </>
  );
}
