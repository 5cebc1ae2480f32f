import { useId } from 'react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ZoneEditorProps } from './types';
import { displayText } from '../shared';
import type { TranslationKey } from '../shared';
import { TextField } from './DeviceCard';
import { zoneIssues } from './DeviceListPanel';
import { joinDisplay } from './joinReading';
import { asList, asObject, devicesOf } from './shape';
import { deviceKindRows } from './deviceKinds';

/** Placeholder host of the WebSocket URL: a typical home-network address. */
export const WS_URL_PLACEHOLDER = 'Ex: wss://192.168.1.50:9494/server';

/** The kinds the device summary counts, in the tree's order, each with its tree icon and label. */
const summaryRows: ReadonlyArray<{ key: string; emoji: string; label: TranslationKey }> = deviceKindRows
  .filter((row) => row.inSummary)
  .map((row) => ({ key: row.key, emoji: row.icon, label: row.label }));

const SHOWN_ISSUES = 5;

export function ZoneEditor({ zone, zoneId, onUpdateZoneData }: ZoneEditorProps): ReactNode {
  const { t } = useTranslation();
  const zoneIdId = useId();

  if (zone.loadError !== undefined && zone.loadError !== null) {
    return (
      <div className="card card-error">
        <p>{`⚠️ ${displayText(zone.loadError)}`}</p>
      </div>
    );
  }
  if (zone.data === null || zone.data === undefined) return <p>Loading...</p>;

  // Zone data that is a list, a text or a number has no readable member.
  const data = asObject(zone.data);
  const devices = devicesOf(zone.data);
  const issues = zoneIssues(zone);

  return (
    <>
      <div className="card">
        <div className="card-header">
          <span className="card-title">{t('zone.roomName')}</span>
        </div>
        <TextField
          caption={t('zone.roomName')}
          value={data?.['room_name']}
          placeholder="Ex: Salon"
          onChange={(text) => onUpdateZoneData(zoneId, 'room_name', text)}
        />
        <TextField
          caption={t('zone.wsUrl')}
          value={data?.['ws_url']}
          placeholder={WS_URL_PLACEHOLDER}
          onChange={(text) => onUpdateZoneData(zoneId, 'ws_url', text)}
        />
        <div className="form-group">
          <label className="form-label" htmlFor={zoneIdId}>
            {t('zone.zoneId')}
          </label>
          <input
            id={zoneIdId}
            type="number"
            className="form-input form-input-readonly"
            readOnly
            value={joinDisplay(data?.['zone_id'])}
          />
        </div>
      </div>

      <div className="card">
        <div className="card-header">
          <span className="card-title">Devices</span>
        </div>
        <div className="device-summary">
          {devices
            ? summaryRows.map((row) => {
                const value = devices[row.key];
                if (value === undefined || value === null) return null;
                return (
                  <span key={row.key}>{`${row.emoji} ${asList(value).length} ${t(row.label).toLowerCase()}`}</span>
                );
              })
            : null}
        </div>
      </div>

      {issues.length > 0 ? (
        <div className="card card-warning">
          <div className="card-header">
            <span className="card-title">{`⚠️ ${t('errors.title')} (${issues.length})`}</span>
          </div>
          <ul className="error-list">
            {issues.slice(0, SHOWN_ISSUES).map((issue, i) => (
              <li key={i} className={displayText(issue.severity)}>
                <strong>{displayText(issue.path)}</strong>
                {`: ${displayText(issue.message)}`}
              </li>
            ))}
            {issues.length > SHOWN_ISSUES ? (
              <li className="text-muted">{`... +${issues.length - SHOWN_ISSUES}`}</li>
            ) : null}
          </ul>
        </div>
      ) : null}
    </>
  );
}
