import { render, screen } from '@testing-library/react';
import { isValidElement } from 'react';
import type { ReactElement, ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import * as editors from '../editors';
import type { LoadedZone, ZonesConfig } from '../model';
import { getPanelTitle, renderPanel } from './panels';
import type { DeviceOperations, ZoneListOperations } from './panels';
import type { SelectedItem } from './types';

function loaded(id: number, name: unknown): LoadedZone {
  return {
    config: { id, name: name as string, filename: `z${id}`, icon: 'house.fill' },
    data: { zone_id: id, room_name: 'R', ws_url: 'ws://h', devices: {} },
    errors: [],
    isLoaded: true,
  };
}

const zones = new Map<number, LoadedZone>([
  [3, loaded(3, 'Salon')],
  [0, loaded(0, 'Cave')],
  [5, loaded(5, '')],
  [7, loaded(7, { fr: 'Objet' })],
]);

const select = (type: string, zoneId?: number) =>
  (zoneId === undefined ? { type } : { type, zoneId }) as unknown as SelectedItem;

describe('getPanelTitle', () => {
  it.each([
    ['nothing selected', null, 'Sélectionnez un élément'],
    ['zone list', select('zones-config'), 'Configuration des zones'],
    ['zone', select('zone', 3), 'Salon'],
    ['zone with an empty name', select('zone', 5), 'Zone'],
    ['zone with id 0', select('zone', 0), 'Cave'],
    ['zone not loaded', select('zone', 42), 'Zone'],
    ['zone without id', select('zone'), 'Zone'],
    ['zone whose name is an object', select('zone', 7), '{"fr":"Objet"}'],
    ['lights', select('lights', 3), '💡 Lumières - Salon'],
    ['lights of zone 0', select('lights', 0), '💡 Lumières - Cave'],
    ['presets', select('light-presets', 3), '🎨 Presets - Salon'],
    ['blinds', select('blinds', 3), '🪟 Stores - Salon'],
    ['audio', select('audio', 3), '🔊 Audio - Salon'],
    ['video', select('video', 3), '📺 Vidéo - Salon'],
    ['hvac', select('hvac', 3), '❄️ HVAC - Salon'],
    ['global', select('global', 3), '⚡ Global - Salon'],
    ['category of an unknown zone', select('hvac', 42), '❄️ HVAC - '],
    ['category without id', select('global'), '⚡ Global - '],
    ['unknown type', select('scenes', 3), 'Sélectionnez un élément'],
    ['inherited property name as type', select('toString', 3), 'Sélectionnez un élément'],
  ])('%s', (_label, selection, title) => {
    expect(getPanelTitle(selection, zones)).toBe(title);
  });
});

const operationNames = [
  'updateLight',
  'updateLightCommand',
  'addLight',
  'deleteLight',
  'updateBlind',
  'updateBlindCommand',
  'addBlind',
  'deleteBlind',
  'updateAudioZone',
  'updateAudioCommand',
  'addAudioZone',
  'deleteAudioZone',
  'updateVideoZone',
  'updateVideoCommand',
  'addVideoZone',
  'deleteVideoZone',
  'addVideoSource',
  'updateVideoSource',
  'deleteVideoSource',
  'updateHVAC',
  'updateHVACCommand',
  'addHVAC',
  'deleteHVAC',
  'updateLightPreset',
  'addLightPreset',
  'deleteLightPreset',
  'updateGlobalCommand',
] as const;

function fakeDeviceOps() {
  return Object.fromEntries(operationNames.map((name) => [name, vi.fn()])) as unknown as DeviceOperations &
    Record<(typeof operationNames)[number], ReturnType<typeof vi.fn>>;
}

function fakeZoneList(): ZoneListOperations {
  return { updateZoneConfig: vi.fn(), addZone: vi.fn(), deleteZone: vi.fn(), error: 'boom' };
}

const zonesConfig: ZonesConfig = { zones: [...zones.values()].map((z) => z.config) };

function panel(selection: SelectedItem | null, ops = fakeDeviceOps(), list = fakeZoneList(), update = vi.fn()) {
  return renderPanel(selection, zones, zonesConfig, update, list, ops);
}

function asElement(node: ReactNode): ReactElement<Record<string, unknown>> {
  if (!isValidElement(node)) throw new Error('not an element');
  return node as ReactElement<Record<string, unknown>>;
}

describe('renderPanel', () => {
  it.each([
    ['zone', editors.ZoneEditor],
    ['lights', editors.LightsEditor],
    ['light-presets', editors.LightPresetsEditor],
    ['blinds', editors.BlindsEditor],
    ['audio', editors.AudioZonesEditor],
    ['video', editors.VideoZonesEditor],
    ['hvac', editors.HvacEditor],
    ['global', editors.GlobalCommandsEditor],
  ])('routes %s to its editor with the zone, keyed by type and zone', (type, editor) => {
    for (const zoneId of [3, 0]) {
      const element = asElement(panel(select(type, zoneId)));
      expect(element.type).toBe(editor);
      expect(element.props.zone).toBe(zones.get(zoneId));
      expect(element.key).toBe(`${type}:${zoneId}`);
    }
  });

  it('gives the zone editor the id and the unbound updateZoneData', () => {
    const update = vi.fn();
    const element = asElement(panel(select('zone', 0), fakeDeviceOps(), fakeZoneList(), update));
    expect(element.props.zoneId).toBe(0);
    expect(element.props.onUpdateZoneData).toBe(update);
  });

  it('gives the zone list editor the list, its operations and the error', () => {
    const list = fakeZoneList();
    const element = asElement(panel(select('zones-config'), fakeDeviceOps(), list));
    expect(element.type).toBe(editors.ZonesConfigEditor);
    expect(element.props).toMatchObject({
      zonesConfig,
      onUpdateZone: list.updateZoneConfig,
      onAddZone: list.addZone,
      onDeleteZone: list.deleteZone,
      error: 'boom',
    });
  });

  it.each([
    ['no selection', null, "Sélectionnez un élément dans l'arborescence", true],
    ['zone not loaded', select('lights', 42), 'Zone non trouvée', false],
    ['zone without id', select('zone'), 'Zone non trouvée', false],
    ['unknown type', select('scenes', 3), 'Panneau non implémenté : scenes', true],
  ])('%s', (_label, selection, text, inCard) => {
    const { container } = render(<>{panel(selection)}</>);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(container.querySelector('.card') !== null).toBe(inCard);
  });

  // Every callback: [panel type, prop, arguments the editor gives, operation reached].
  it.each([
    ['lights', 'onUpdateLight', [1, { name: 'x' }], 'updateLight'],
    ['lights', 'onUpdateLightCommand', [1, 'ushort', 'intensity', 4], 'updateLightCommand'],
    ['lights', 'onAddLight', [true], 'addLight'],
    ['lights', 'onDeleteLight', [2], 'deleteLight'],
    ['blinds', 'onUpdateBlind', [0, { name: 'b' }], 'updateBlind'],
    ['blinds', 'onUpdateBlindCommand', [0, 'up', 9], 'updateBlindCommand'],
    ['blinds', 'onAddBlind', [], 'addBlind'],
    ['blinds', 'onDeleteBlind', [0], 'deleteBlind'],
    ['audio', 'onUpdateAudioZone', [0, { name: 'a' }], 'updateAudioZone'],
    ['audio', 'onUpdateAudioCommand', [0, 'digital', 'mute_toggle', null], 'updateAudioCommand'],
    ['audio', 'onAddAudioZone', [], 'addAudioZone'],
    ['audio', 'onDeleteAudioZone', [0], 'deleteAudioZone'],
    ['video', 'onUpdateVideoZone', [0, { name: 'v' }], 'updateVideoZone'],
    ['video', 'onUpdateVideoCommand', [0, 'digital', 'play', 3], 'updateVideoCommand'],
    ['video', 'onAddVideoZone', [], 'addVideoZone'],
    ['video', 'onDeleteVideoZone', [1], 'deleteVideoZone'],
    ['video', 'onAddVideoSource', [1], 'addVideoSource'],
    ['video', 'onUpdateVideoSource', [1, 2, { id: 4 }], 'updateVideoSource'],
    ['video', 'onDeleteVideoSource', [1, 2], 'deleteVideoSource'],
    ['hvac', 'onUpdateHVAC', [0, { name: 'h' }], 'updateHVAC'],
    ['hvac', 'onUpdateHVACCommand', [0, 'setpoint_temperature', 21], 'updateHVACCommand'],
    ['hvac', 'onAddHVAC', [], 'addHVAC'],
    ['hvac', 'onDeleteHVAC', [0], 'deleteHVAC'],
    ['light-presets', 'onUpdateLightPreset', [0, { join_id: 5 }], 'updateLightPreset'],
    ['light-presets', 'onAddLightPreset', [], 'addLightPreset'],
    ['light-presets', 'onDeleteLightPreset', [0], 'deleteLightPreset'],
    ['global', 'onUpdateGlobalCommand', ['power_on', 1], 'updateGlobalCommand'],
  ] as const)('%s %s calls %s with the zone id first', (type, prop, args, operation) => {
    for (const zoneId of [3, 0]) {
      const ops = fakeDeviceOps();
      const element = asElement(panel(select(type, zoneId), ops));
      const callback = element.props[prop] as (...a: unknown[]) => unknown;
      callback(...args);
      expect(ops[operation]).toHaveBeenCalledTimes(1);
      expect(ops[operation]).toHaveBeenCalledWith(zoneId, ...args);
      for (const other of operationNames) {
        if (other !== operation) expect(ops[other]).not.toHaveBeenCalled();
      }
    }
  });

  it('keeps the bound callbacks of one zone across renders, and not across zones', () => {
    const ops = fakeDeviceOps();
    const first = asElement(panel(select('lights', 3), ops));
    const again = asElement(panel(select('lights', 3), ops));
    const other = asElement(panel(select('lights', 0), ops));
    expect(again.props.onUpdateLight).toBe(first.props.onUpdateLight);
    expect(other.props.onUpdateLight).not.toBe(first.props.onUpdateLight);
  });

  it('hands the video panel the open sections held above it', () => {
    const onToggleSection = vi.fn();
    const openSections = new Set(['keypad']);
    const element = asElement(
      renderPanel(select('video', 3), zones, zonesConfig, vi.fn(), fakeZoneList(), fakeDeviceOps(), {
        openSections,
        onToggleSection,
      }),
    );
    expect(element.props.openSections).toBe(openSections);
    expect(element.props.onToggleSection).toBe(onToggleSection);
  });
});
