import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ZoneEditor } from './index';
import { openEditor, projectFolder, zoneData } from './test-support';

describe('zone settings', () => {
  it('edits room name and URL untrimmed, and the issue card follows the typing', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ lights: [] }, { zone_id: 0 }) }]);
    const ed = await openEditor(folder, { type: 'zone', zoneId: 1 });
    const panel = ed.inPanel();
    expect(panel.getByLabelText('ID de zone (lecture seule)')).toHaveValue(0);
    expect(panel.getByLabelText('ID de zone (lecture seule)')).toHaveAttribute('readonly');

    fireEvent.change(panel.getByLabelText('Nom de la pièce'), { target: { value: '' } });
    expect(ed.panel().querySelector('.card-warning')!.textContent).toContain('Salon: Nom de la pièce manquant');
    fireEvent.change(panel.getByLabelText('Nom de la pièce'), { target: { value: ' Séjour ' } });
    fireEvent.change(panel.getByLabelText('URL WebSocket'), { target: { value: 'http://x' } });
    const data = ed.state().loadedZones.get(1)!.data!;
    expect([data.room_name, data.ws_url]).toEqual([' Séjour ', 'http://x']);
    const items = Array.from(ed.panel().querySelectorAll('.error-list li'));
    expect(items.map((li) => [li.className, li.textContent])).toEqual([
      ['warning', 'Salon: URL WebSocket invalide (doit commencer par ws:// ou wss://)'],
    ]);
    expect(ed.panel().querySelector('.card-warning .card-title')!.textContent).toBe('⚠️ Erreurs de validation (1)');
  });

  it.each([
    [5, 5, null],
    [6, 5, '... +1'],
  ])('with %i issues lists %i of them', async (count, shown, more) => {
    const lights = Array.from({ length: count - 1 }, (_, i) => ({
      name: `L${i}`,
      is_rgb: false,
      commands: { digital: { power_on: 1, power_off: 2 }, ushort: {} },
    }));
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData({ lights }, { ws_url: '' }) }]);
    const ed = await openEditor(folder, { type: 'zone', zoneId: 1 });
    const items = ed.panel().querySelectorAll('.error-list li');
    expect(items).toHaveLength(more ? shown + 1 : shown);
    expect(items[0]!.querySelector('strong')!.textContent).toBe('Salon');
    expect(items[0]).toHaveClass('error');
    expect(more ? items[shown]!.textContent : null).toBe(more);
  });

  it.each([
    [
      'fr',
      { lights: [{}, {}], blinds: [], hvac: [{}], light_presets: [{}], global: {} },
      ['💡 2 lumières', '🪟 0 stores', '❄️ 1 hvac'],
    ],
    ['en', { video_zones: [], audio_zones: [{}], hvac: [] }, ['🔊 1 audio', '📺 0 video', '❄️ 0 hvac']],
    ['en', { light_presets: [{}], global: {} }, []],
  ] as const)('summarises the present lists (%s)', async (language, devices, entries) => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: zoneData(devices) }]);
    const ed = await openEditor(folder, { type: 'zone', zoneId: 1 }, { language });
    const summary = ed.panel().querySelector('.device-summary')!;
    expect(Array.from(summary.children, (c) => c.textContent)).toEqual(entries);
    expect(screen.getByText('Devices')).toBeInTheDocument();
  });

  it('shows only the load error of a zone that failed to load', async () => {
    const folder = projectFolder([{ id: 1, name: 'Salon', data: '{ not json' }]);
    const ed = await openEditor(folder, { type: 'zone', zoneId: 1 });
    expect(ed.panel().querySelectorAll('.card')).toHaveLength(1);
    expect(ed.panel().querySelector('.card-error')!.textContent).toBe('⚠️ JSON invalide dans Salon.json');
    expect(ed.panel().querySelector('input')).toBeNull();
  });

  it('shows "Loading..." for a zone without data or load error', () => {
    render(
      <ZoneEditor
        zone={{ config: { id: 1, name: 'S', filename: 'S', icon: 'x' }, data: null, errors: [], isLoaded: false }}
        zoneId={1}
        onUpdateZoneData={() => undefined}
      />,
    );
    expect(screen.getByText('Loading...')).toBeInTheDocument();
  });
});
