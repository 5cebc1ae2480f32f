import { memo, useMemo } from 'react';
import type { CSSProperties, ReactNode, Ref } from 'react';
import { useTranslation } from 'react-i18next';
import type { IssueCounts, LoadedZone, ZoneDevices, ZoneEntry, ZonesConfig } from '../model';
import { selectedZoneId } from './types';
import type { SelectedItem } from './types';
import { displayText, useRenderCount } from '../shared';
import { deviceKindRows } from '../editors';
import { occurrenceKeys } from './keys';

export interface CategoryTreeItemProps {
  icon: string;
  iconColor: string;
  label: string;
  isActive: boolean;
  onClick: () => void;
}

export function CategoryTreeItem({ icon, iconColor, label, isActive, onClick }: CategoryTreeItemProps): ReactNode {
  useRenderCount('tree item');
  const iconStyle: CSSProperties = { color: iconColor };
  return (
    <button
      type="button"
      className={isActive ? 'tree-item active' : 'tree-item'}
      aria-current={isActive ? 'true' : undefined}
      onClick={onClick}
    >
      <span className="tree-item-icon" style={iconStyle}>
        {icon}
      </span>
      <span className="tree-item-label">{label}</span>
    </button>
  );
}

function IssueBadges({ counts }: { counts: IssueCounts }): ReactNode {
  useRenderCount('issue badges');
  return (
    <>
      {counts.errors > 0 ? <span className="badge badge-error">{counts.errors}</span> : null}
      {counts.warnings > 0 ? <span className="badge badge-warning">{counts.warnings}</span> : null}
    </>
  );
}

function listLength(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

interface ZoneTreeBlockProps {
  entry: ZoneEntry;
  zone: LoadedZone | undefined;
  expanded: boolean;
  /** The selected type when the selection concerns this zone, else null. */
  activeType: SelectedItem['type'] | null;
  onToggleZone: (zoneId: number) => unknown;
  onSelectItem: (item: SelectedItem) => unknown;
  getZoneErrorCount: (zoneId: number) => IssueCounts;
  getZoneDevices: (zoneId: number) => ZoneDevices | null;
}

// Memoised so an edit re-renders only the block of the zone it changed.
const ZoneTreeBlock = memo(function ZoneTreeBlock({
  entry,
  zone,
  expanded,
  activeType,
  onToggleZone,
  onSelectItem,
  getZoneErrorCount,
  getZoneDevices,
}: ZoneTreeBlockProps): ReactNode {
  useRenderCount('zone tree block');
  const { t } = useTranslation();
  const zoneId = entry.id;
  const loadError = zone?.loadError;
  const hasLoadError = typeof loadError === 'string';
  const zoneActive = activeType === 'zone';
  const devices = expanded && !hasLoadError ? getZoneDevices(zoneId) : null;
  const deviceRecord = devices as Record<string, unknown> | null;

  return (
    <div className="tree-zone">
      <button
        type="button"
        className={zoneActive ? 'tree-item active' : 'tree-item'}
        aria-expanded={expanded}
        aria-current={zoneActive ? 'true' : undefined}
        onClick={() => {
          onToggleZone(zoneId);
          onSelectItem({ type: 'zone', zoneId });
        }}
      >
        <span className="tree-item-icon">{expanded ? '📂' : '📁'}</span>
        <span className="tree-item-label">{displayText(entry.name)}</span>
        {hasLoadError ? (
          <span className="badge badge-error" title={loadError}>
            !
          </span>
        ) : (
          <IssueBadges counts={getZoneErrorCount(zoneId)} />
        )}
      </button>
      {deviceRecord !== null && typeof deviceRecord === 'object' ? (
        <div className="tree-group">
          {deviceKindRows.map((row) => {
            const value = deviceRecord[row.key];
            if (value === undefined || value === null) return null;
            const label = row.isList ? `${t(row.label)} (${listLength(value)})` : t(row.label);
            return (
              <CategoryTreeItem
                key={row.key}
                icon={row.icon}
                iconColor={row.color}
                label={label}
                isActive={activeType === row.kind}
                onClick={() => onSelectItem({ type: row.kind, zoneId })}
              />
            );
          })}
        </div>
      ) : null}
      {expanded && hasLoadError ? (
        <div className="tree-group">
          <div className="tree-error">{'⚠️ ' + loadError}</div>
        </div>
      ) : null}
    </div>
  );
});

const noZones: readonly ZoneEntry[] = [];

export interface SidebarProps {
  zonesConfig: ZonesConfig | null;
  loadedZones: ReadonlyMap<number, LoadedZone>;
  expandedZones: ReadonlySet<number>;
  selectedItem: SelectedItem | null;
  totalErrors: IssueCounts;
  onToggleZone: (zoneId: number) => unknown;
  onSelectItem: (item: SelectedItem) => unknown;
  onToggleErrorPanel: () => unknown;
  getZoneErrorCount: (zoneId: number) => IssueCounts;
  getZoneDevices: (zoneId: number) => ZoneDevices | null;
  /** Where the issue panel's close button sends the focus back. */
  badgeButtonRef?: Ref<HTMLButtonElement> | undefined;
}

export function Sidebar({
  zonesConfig,
  loadedZones,
  expandedZones,
  selectedItem,
  totalErrors,
  onToggleZone,
  onSelectItem,
  onToggleErrorPanel,
  getZoneErrorCount,
  getZoneDevices,
  badgeButtonRef,
}: SidebarProps): ReactNode {
  useRenderCount('sidebar');
  const { t } = useTranslation();
  const zones: readonly ZoneEntry[] = Array.isArray(zonesConfig?.zones) ? zonesConfig.zones : noZones;
  // The list rarely changes while typing; its keys need not be rebuilt on every keystroke.
  const keys = useMemo(() => occurrenceKeys(zones, (entry) => entry.id), [zones]);
  const listActive = selectedItem?.type === 'zones-config';

  return (
    <aside className="sidebar">
      <div className="sidebar-header">
        <h1>🏠 Orlune</h1>
        {totalErrors.errors + totalErrors.warnings > 0 ? (
          <button
            type="button"
            ref={badgeButtonRef}
            className="error-badge-btn"
            title={t('errors.title')}
            onClick={() => void onToggleErrorPanel()}
          >
            <IssueBadges counts={totalErrors} />
          </button>
        ) : null}
      </div>
      <nav className="sidebar-content">
        <button
          type="button"
          className={listActive ? 'tree-item active' : 'tree-item'}
          aria-current={listActive ? 'true' : undefined}
          onClick={() => onSelectItem({ type: 'zones-config' })}
        >
          <span className="tree-item-icon">⚙️</span>
          <span className="tree-item-label">{t('sidebar.zonesConfig')}</span>
        </button>
        {zones.map((entry, index) => (
          <ZoneTreeBlock
            key={keys[index]}
            entry={entry}
            zone={loadedZones.get(entry.id)}
            expanded={expandedZones.has(entry.id)}
            activeType={selectedItem && selectedZoneId(selectedItem) === entry.id ? selectedItem.type : null}
            onToggleZone={onToggleZone}
            onSelectItem={onSelectItem}
            getZoneErrorCount={getZoneErrorCount}
            getZoneDevices={getZoneDevices}
          />
        ))}
        {zones.length === 0 ? (
          <div className="text-muted" style={{ padding: 12, fontSize: 12 }}>
            {t('common.selectElement')}
          </div>
        ) : null}
      </nav>
    </aside>
  );
}
