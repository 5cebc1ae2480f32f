import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { DeviceMutations } from '../model';
import type { LoadedZone, ZonesConfig } from '../model';
import type { SelectedItem } from '../store';
import { deviceKindOf } from './deviceKinds';
import type { DeviceKindRow } from './deviceKinds';
import { DevicePanel, getPanelTitle, initialVideoSections, renderPanel } from './panels';
import { openEditor, projectFolder, zoneData } from './test-support';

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

const noOps = DeviceMutations(
  zones,
  () => undefined,
  () => undefined,
  () => undefined,
);
const noZoneList = {
  updateZoneConfig: () => 0,
  addZone: () => 0,
  deleteZone: () => 0,
  error: null,
  zoneClashes: new Map(),
};
const zonesConfig: ZonesConfig = { zones: [...zones.values()].map((z) => z.config) };

describe('renderPanel', () => {
  it.each([
    ['no selection', null, "Sélectionnez un élément dans l'arborescence", true],
    ['zone not loaded', select('lights', 42), 'Zone non trouvée', false],
    ['zone without id', select('zone'), 'Zone non trouvée', false],
    ['unknown type', select('scenes', 3), 'Panneau non implémenté : scenes', true],
    ['inherited property name as type', select('toString', 3), 'Panneau non implémenté : toString', true],
  ])('%s', (_label, selection, text, inCard) => {
    const { container } = render(<>{renderPanel(selection, zones, zonesConfig, () => 0, noZoneList, noOps)}</>);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(container.querySelector('.card') !== null).toBe(inCard);
  });

  it('keeps the bound callbacks of one zone across renders, and not across zones or kinds', () => {
    const given: Record<string, unknown>[] = [];
    const spy = (props: Record<string, unknown>) => {
      given.push(props);
      return null;
    };
    const kindRow = (type: string) => ({ ...deviceKindOf(type)!, Editor: spy }) as unknown as DeviceKindRow;
    const [lights, blinds] = [kindRow('lights'), kindRow('blinds')];
    const sections = { openSections: initialVideoSections, onToggleSection: () => undefined };
    const draw = (kind: DeviceKindRow, zoneId: number, zone: LoadedZone) => (
      <DevicePanel kind={kind} zone={zone} zoneId={zoneId} deviceOps={noOps} videoSections={sections} />
    );
    const view = render(draw(lights, 3, zones.get(3)!));
    // The zone edited: a new record of the same zone.
    view.rerender(draw(lights, 3, { ...zones.get(3)! }));
    view.rerender(draw(lights, 0, zones.get(0)!));
    view.rerender(draw(blinds, 0, zones.get(0)!));
    const [first, edited, otherZone, otherKind] = given;
    expect(edited!.zone).not.toBe(first!.zone);
    expect(edited!.onAddLight).toBe(first!.onAddLight);
    expect(edited!.onUpdateLight).toBe(first!.onUpdateLight);
    expect(otherZone!.onAddLight).not.toBe(first!.onAddLight);
    expect(otherKind!.onAddBlind).toBeTypeOf('function');
    expect(otherKind!.onAddLight).toBeUndefined();
  });
});

// Through the real store: the panel of each kind edits the selected zone, also when its id is 0,
// and no other zone.
describe('the panel of each device kind edits the selected zone', () => {
  type Ed = Awaited<ReturnType<typeof openEditor>>;
  const devicesOf = (ed: Ed, zoneId: number) =>
    ed.state().loadedZones.get(zoneId)!.data!.devices as Record<string, any>;
  const rename = (ed: Ed, placeholder: string) =>
    fireEvent.change(within(ed.cards().at(-1)!).getByPlaceholderText(placeholder), { target: { value: 'Neuf' } });

  it.each([
    ['lights', 'lights', '💡 Ajouter une lumière', 'Ex: Plafonnier, LED Strip...'],
    ['light-presets', 'light_presets', '🎨 Ajouter un preset', 'Ex: Morning, Evening, Night...'],
    ['blinds', 'blinds', '🪟 Ajouter un store', 'Ex: Fenêtre salon, Volet chambre...'],
    ['audio', 'audio_zones', '🔊 Ajouter une zone audio', 'Ex: Salon Audio, Enceintes...'],
    ['video', 'video_zones', '📺 Ajouter une zone vidéo', 'Ex: TV Salon, Projecteur...'],
    ['hvac', 'hvac', '❄️ Ajouter un HVAC', 'Ex: Climatisation salon, AC chambre...'],
  ] as const)('%s: add and rename', async (type, list, addButton, placeholder) => {
    for (const zoneId of [0, 3]) {
      const folder = projectFolder([
        { id: 3, name: 'Salon', data: zoneData({ [list]: [] }) },
        { id: 0, name: 'Cave', data: zoneData({ [list]: [] }) },
      ]);
      const ed = await openEditor(folder, { type, zoneId });
      const other = zoneId === 0 ? 3 : 0;
      const untouched = ed.state().loadedZones.get(other);
      await userEvent.setup().click(ed.inPanel().getByRole('button', { name: addButton }));
      rename(ed, placeholder);
      expect(devicesOf(ed, zoneId)[list].map((r: { name: string }) => r.name)).toEqual(['Neuf']);
      expect(ed.state().loadedZones.get(other)).toBe(untouched);
      expect(ed.state().hasUnsavedChanges).toBe(true);
      ed.view.unmount();
    }
  });

  it('video: adds a source to the card it was asked on', async () => {
    const folder = projectFolder([
      {
        id: 0,
        name: 'Cave',
        data: zoneData({
          video_zones: [
            { name: 'A', commands: {}, sources: [] },
            { name: 'B', commands: {}, sources: [] },
          ],
        }),
      },
    ]);
    const ed = await openEditor(folder, { type: 'video', zoneId: 0 });
    fireEvent.click(within(ed.cards()[1]!).getByRole('button', { name: '➕ Ajouter une source' }));
    expect(devicesOf(ed, 0).video_zones.map((v: { sources: unknown[] }) => v.sources.length)).toEqual([0, 1]);
  });

  it('global: sets a join of the selected zone', async () => {
    const folder = projectFolder([
      { id: 3, name: 'Salon', data: zoneData({ global: {} }) },
      { id: 0, name: 'Cave', data: zoneData({ global: {} }) },
    ]);
    const ed = await openEditor(folder, { type: 'global', zoneId: 0 });
    fireEvent.change(ed.inPanel().getByLabelText('🔌 Power ON global'), { target: { value: '12' } });
    expect(devicesOf(ed, 0).global).toEqual({ commands: { digital: { power_on: 12 } } });
    expect(devicesOf(ed, 3).global).toEqual({});
  });
});
