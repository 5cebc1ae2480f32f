import { memo } from 'react';
import type { ReactNode } from 'react';
import type {
  AudioZonesEditorProps,
  BlindsEditorProps,
  GlobalCommandsEditorProps,
  HvacEditorProps,
  LightsEditorProps,
} from './types';
import { AddButton, CardCheckboxField, CardTextField, CommandsSection, IssueLines, useT } from './DeviceCard';
import { DeviceListPanel, byPlace, zoneIssues } from './DeviceListPanel';
import type { CardBodyProps, Category, OpsRef } from './DeviceListPanel';
import { CardJoinField, JoinField } from './JoinNumberInput';
import { isJoinMissing } from './joinReading';
import { asObject, devicesOf, joinAt, member } from './shape';
import { isGlobalIssue } from './issueSelection';
import { audioKind, blindKind, hvacKind, lightKind } from '../model';

// ---- Lights

function LightBody({ record, at, ops }: CardBodyProps<LightsEditorProps>): ReactNode {
  const t = useT();
  const rgb = member(record, 'is_rgb') === true;
  const join = (group: 'digital' | 'ushort', key: string, label: string) => {
    const value = joinAt(record, group, key);
    return (
      <CardJoinField
        label={label}
        value={value}
        hasWarning={isJoinMissing(value)}
        onChange={(v) => ops.current.onUpdateLightCommand(at.current, group, key, v)}
      />
    );
  };
  return (
    <>
      <CardTextField
        caption={t('lights.name')}
        value={member(record, 'name')}
        placeholder="Ex: Plafonnier, LED Strip..."
        onChange={(name) => ops.current.onUpdateLight(at.current, { name })}
      />
      <CardCheckboxField
        caption={t('lights.isRgb')}
        checked={rgb}
        onChange={(is_rgb) => ops.current.onUpdateLight(at.current, { is_rgb })}
      />
      <CommandsSection title="Commandes Digital (on/off)">
        {join('digital', 'power_on', t('lights.powerOn'))}
        {join('digital', 'power_off', t('lights.powerOff'))}
      </CommandsSection>
      <CommandsSection title="Commandes Ushort">
        {join('ushort', 'intensity', t('lights.intensity'))}
        {rgb ? (
          <>
            {join('ushort', 'red', t('lights.red'))}
            {join('ushort', 'green', t('lights.green'))}
            {join('ushort', 'blue', t('lights.blue'))}
          </>
        ) : null}
      </CommandsSection>
    </>
  );
}

function LightsAdd({ ops }: { ops: OpsRef<LightsEditorProps> }): ReactNode {
  const t = useT();
  return (
    <div className="add-buttons">
      <button type="button" className="btn btn-secondary" onClick={() => ops.current.onAddLight(false)}>
        {t('lights.addLight')}
      </button>
      <button type="button" className="btn btn-secondary" onClick={() => ops.current.onAddLight(true)}>
        {t('lights.addRgbLight')}
      </button>
    </div>
  );
}

const lightsCategory: Category<LightsEditorProps> = {
  listKey: lightKind.key,
  issues: byPlace(lightKind.issueKind),
  empty: (t) => t('lights.empty'),
  title: (record, t, n) => `${member(record, 'is_rgb') === true ? '💠' : '💡'} ${t('lights.title')} #${n}`,
  deleteTooltip: (t) => t('common.delete'),
  Body: memo(LightBody),
  remove: (p, i) => p.onDeleteLight(i),
  AddControl: LightsAdd,
};

export function LightsEditor(props: LightsEditorProps): ReactNode {
  return <DeviceListPanel category={lightsCategory} props={props} />;
}

// ---- Blinds

function BlindBody({ record, at, ops }: CardBodyProps<BlindsEditorProps>): ReactNode {
  const t = useT();
  const join = (key: string, label: string) => (
    <CardJoinField
      label={label}
      value={joinAt(record, 'digital', key)}
      onChange={(v) => ops.current.onUpdateBlindCommand(at.current, key, v)}
    />
  );
  return (
    <>
      <CardTextField
        caption={t('blinds.name')}
        value={member(record, 'name')}
        placeholder="Ex: Fenêtre salon, Volet chambre..."
        onChange={(name) => ops.current.onUpdateBlind(at.current, { name })}
      />
      <CommandsSection title="Commandes Digital">
        {join('up', `⬆️ ${t('blinds.up')}`)}
        {join('stop', `⏹️ ${t('blinds.stop')}`)}
        {join('down', `⬇️ ${t('blinds.down')}`)}
      </CommandsSection>
    </>
  );
}

const blindsCategory: Category<BlindsEditorProps> = {
  listKey: blindKind.key,
  issues: byPlace(blindKind.issueKind),
  empty: (t) => t('blinds.empty'),
  title: (_, t, n) => `🪟 ${t('blinds.title')} #${n}`,
  Body: memo(BlindBody),
  remove: (p, i) => p.onDeleteBlind(i),
  AddControl: ({ ops }) => <AddButton label={useT()('blinds.addBlind')} onClick={() => ops.current.onAddBlind()} />,
};

export function BlindsEditor(props: BlindsEditorProps): ReactNode {
  return <DeviceListPanel category={blindsCategory} props={props} />;
}

// ---- Audio zones

function AudioBody({ record, at, ops }: CardBodyProps<AudioZonesEditorProps>): ReactNode {
  const t = useT();
  const join = (group: 'digital' | 'ushort', key: string, label: string) => (
    <CardJoinField
      label={label}
      value={joinAt(record, group, key)}
      onChange={(v) => ops.current.onUpdateAudioCommand(at.current, group, key, v)}
    />
  );
  return (
    <>
      <CardTextField
        caption={t('audio.name')}
        value={member(record, 'name')}
        placeholder="Ex: Salon Audio, Enceintes..."
        onChange={(name) => ops.current.onUpdateAudioZone(at.current, { name })}
      />
      <CommandsSection title="Commandes">
        {join('digital', 'mute_toggle', `🔇 ${t('audio.muteToggle')}`)}
        {join('ushort', 'volume', `🔊 ${t('audio.volume')}`)}
      </CommandsSection>
    </>
  );
}

const audioCategory: Category<AudioZonesEditorProps> = {
  listKey: audioKind.key,
  issues: byPlace(audioKind.issueKind),
  empty: (t) => t('audio.empty'),
  title: (_, t, n) => `🔊 ${t('audio.title')} #${n}`,
  Body: memo(AudioBody),
  remove: (p, i) => p.onDeleteAudioZone(i),
  AddControl: ({ ops }) => <AddButton label={useT()('audio.addAudio')} onClick={() => ops.current.onAddAudioZone()} />,
};

export function AudioZonesEditor(props: AudioZonesEditorProps): ReactNode {
  return <DeviceListPanel category={audioCategory} props={props} />;
}

// ---- HVAC

function HvacBody({ record, at, ops }: CardBodyProps<HvacEditorProps>): ReactNode {
  const t = useT();
  const join = (key: string, label: string) => (
    <CardJoinField
      label={label}
      value={joinAt(record, 'ushort', key)}
      onChange={(v) => ops.current.onUpdateHVACCommand(at.current, key, v)}
    />
  );
  return (
    <>
      <CardTextField
        caption={t('hvac.name')}
        value={member(record, 'name')}
        placeholder="Ex: Climatisation salon, AC chambre..."
        onChange={(name) => ops.current.onUpdateHVAC(at.current, { name })}
      />
      <CommandsSection title="Commandes Ushort">
        {join('setpoint_temperature', `🌡️ ${t('hvac.setpoint')}`)}
        {join('current_temperature', `📊 ${t('hvac.current')}`)}
      </CommandsSection>
    </>
  );
}

const hvacCategory: Category<HvacEditorProps> = {
  listKey: hvacKind.key,
  issues: byPlace(hvacKind.issueKind),
  empty: (t) => t('hvac.empty'),
  title: (_, t, n) => `❄️ ${t('hvac.title')} #${n}`,
  Body: memo(HvacBody),
  remove: (p, i) => p.onDeleteHVAC(i),
  AddControl: ({ ops }) => <AddButton label={useT()('hvac.addHvac')} onClick={() => ops.current.onAddHVAC()} />,
};

export function HvacEditor(props: HvacEditorProps): ReactNode {
  return <DeviceListPanel category={hvacCategory} props={props} />;
}

// ---- Global commands

export function GlobalCommandsEditor({ zone, onUpdateGlobalCommand }: GlobalCommandsEditorProps): ReactNode {
  const t = useT();
  const global = asObject(devicesOf(zone.data)?.['global']);
  const issues = zoneIssues(zone).filter(isGlobalIssue);
  const join = (key: string, label: string) => (
    <JoinField label={label} value={joinAt(global, 'digital', key)} onChange={(v) => onUpdateGlobalCommand(key, v)} />
  );
  return (
    <div className={issues.length > 0 ? 'card card-has-error' : 'card'}>
      <div className="card-header">
        <span className="card-title">{t('global.title')}</span>
      </div>
      <div className="device-form">
        <p className="text-muted" style={{ marginBottom: 16 }}>
          {t('global.description')}
        </p>
        <CommandsSection title="Commandes Digital">
          {join('power_on', `🔌 ${t('global.powerOn')}`)}
          {join('power_off', `⭕ ${t('global.powerOff')}`)}
        </CommandsSection>
      </div>
      {issues.length > 0 ? <IssueLines issues={issues} /> : null}
    </div>
  );
}
