// A device panel: one memoised card per record of one list of the zone's devices, then the
// add control. The category editors give their title, body and callbacks.

import { memo, useMemo } from 'react';
import type { ComponentType, ReactNode } from 'react';
import type { TFunction } from 'i18next';
import type { LoadedZone, ValidationIssue } from './modelTypes';
import { DeviceCardFrame, EmptyCard, useCardConfirmation, useCards, useT } from './DeviceCard';
import type { CardControl } from './DeviceCard';
import { useLatestRef } from './hooks';
import { selectByPath } from './issueSelection';
import { deviceList, itemLabel } from './shape';

export interface OpsRef<P> {
  readonly current: P;
}

export interface CardBodyProps<P> {
  record: unknown;
  /** The card's current position, read when a field changes: renumbering after a delete then
   * redraws only the card headers, not every field. */
  at: { readonly current: number };
  ops: OpsRef<P>;
}

export interface Category<P extends { zone: LoadedZone }> {
  listKey: string;
  /** Category word of the issue paths, with its " > ". */
  marker: string;
  fallback: string;
  empty: (t: TFunction) => string;
  title: (record: unknown, t: TFunction) => string;
  deleteTooltip?: (t: TFunction) => string;
  /** Memoised: a card whose record is unchanged skips its fields. */
  Body: ComponentType<CardBodyProps<P>>;
  remove: (props: P, index: number) => void;
  AddControl: ComponentType<{ ops: OpsRef<P> }>;
}

interface ListCardProps<P extends { zone: LoadedZone }> {
  category: Category<P>;
  itemKey: string;
  record: unknown;
  index: number;
  issues: readonly ValidationIssue[];
  confirming: boolean;
  control: CardControl;
  ops: OpsRef<P>;
}

function ListCardImpl<P extends { zone: LoadedZone }>({
  category,
  itemKey,
  record,
  index,
  issues,
  confirming,
  control,
  ops,
}: ListCardProps<P>): ReactNode {
  const t = useT();
  const at = useLatestRef(index);
  const { Body } = category;
  return (
    <DeviceCardFrame
      itemKey={itemKey}
      index={index}
      title={`${category.title(record, t)} #${index + 1}`}
      issues={issues}
      confirming={confirming}
      control={control}
      deleteTooltip={category.deleteTooltip?.(t)}
    >
      <div className="device-form">
        <Body record={record} at={at} ops={ops} />
      </div>
    </DeviceCardFrame>
  );
}

const ListCard = memo(ListCardImpl) as typeof ListCardImpl;

export function zoneIssues(zone: LoadedZone): readonly ValidationIssue[] {
  return Array.isArray(zone.errors) ? zone.errors : [];
}

export function DeviceListPanel<P extends { zone: LoadedZone }>({
  category,
  props,
}: {
  category: Category<P>;
  props: P;
}): ReactNode {
  const t = useT();
  const ops = useLatestRef(props);
  const list = deviceList(props.zone.data, category.listKey);
  const errors = zoneIssues(props.zone);
  const labels = useMemo(
    () => list.map((record, i) => itemLabel(record, category.fallback, i + 1)),
    [list, category.fallback],
  );
  const { keys, issues, drawCards } = useCards(
    list,
    (drawn) => selectByPath(errors, category.marker, drawn ? drawn.map((i) => labels[i]!) : labels),
    [errors, labels, category.marker],
  );
  const { pendingKey, control } = useCardConfirmation(keys, (index) => category.remove(ops.current, index));
  const { AddControl } = category;
  return (
    <>
      {list.length === 0 ? <EmptyCard text={category.empty(t)} /> : null}
      {drawCards((index) => {
        const record = list[index];
        const key = keys[index]!;
        return (
          <ListCard
            key={key}
            category={category}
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
      <AddControl ops={ops} />
    </>
  );
}
