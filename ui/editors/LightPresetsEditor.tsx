import { memo, useId } from 'react';
import type { ReactNode } from 'react';
import type { LightPresetsEditorProps } from './types';
import { AddButton, TextField, useT } from './DeviceCard';
import { DeviceListPanel, byPlace } from './DeviceListPanel';
import type { CardBodyProps, Category } from './DeviceListPanel';
import { joinDisplay, readPresetJoinText } from './joinReading';
import { fieldText, member } from './shape';
import { SF_SYMBOLS_URL } from './config';
import { lightPresetKind } from '../model';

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

function PresetBody({ record, at, ops }: CardBodyProps<LightPresetsEditorProps>): ReactNode {
  const t = useT();
  const joinId = useId();
  const iconId = useId();
  const update = (partial: Parameters<LightPresetsEditorProps['onUpdateLightPreset']>[1]) =>
    ops.current.onUpdateLightPreset(at.current, partial);
  return (
    <>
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
    </>
  );
}

const presetsCategory: Category<LightPresetsEditorProps> = {
  listKey: lightPresetKind.key,
  issues: byPlace(lightPresetKind.issueKind),
  empty: (t) => t('presets.empty'),
  emptyHint: (t) => t('presets.emptyHint'),
  // A named preset is titled by its name alone, without its position.
  title: (record, _, n) => {
    const name = member(record, 'name');
    return typeof name === 'string' && name !== '' ? `🎨 ${name}` : `🎨 Preset #${n}`;
  },
  Body: memo(PresetBody),
  remove: (p, i) => p.onDeleteLightPreset(i),
  AddControl: ({ ops }) => (
    <AddButton label={useT()('presets.addPreset')} onClick={() => ops.current.onAddLightPreset()} />
  ),
};

export function LightPresetsEditor(props: LightPresetsEditorProps): ReactNode {
  return <DeviceListPanel category={presetsCategory} props={props} />;
}
