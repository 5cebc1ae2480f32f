// A device panel: one memoised card per record of one list of the zone's devices, then the
// add control. The category editors give their title, body, issue rule and callbacks; a panel
// with state of its own (the video panel's sources) hands each card's share of it to the body.

import { memo, useEffect } from 'react';
import type { ComponentType, ReactNode } from 'react';
import type { TFunction } from 'i18next';
import type { LoadedZone, ValidationIssue } from './modelTypes';
import { DeviceCardFrame, EmptyCard, useCardConfirmation, useCards, useT } from './DeviceCard';
import type { CardControl } from './DeviceCard';
import { useLatestRef } from './hooks';
import { prepareRemoval } from '../model';
import { useRenderCount } from '../shared';
import { createIssueSelector } from './issueSelection';
import type { IssueKind } from './issueSelection';
import { deviceList } from './shape';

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

/** Which of the zone's issues each card shows: those at `drawn` (every card when null), in order. */
export type IssueRule = (
  errors: readonly ValidationIssue[],
  list: readonly unknown[],
  drawn: readonly number[] | null,
) => ValidationIssue[][];

/** Each card's issues: those of the record at its place, read from ids `<file>-<kind>-<index>-`. */
export function byPlace(kind: IssueKind): IssueRule {
  const select = createIssueSelector(kind);
  return (errors, list, drawn) => select(errors, list.length, drawn);
}

export interface Category<P extends { zone: LoadedZone }, X extends object = object> {
  listKey: string;
  issues: IssueRule;
  empty: (t: TFunction) => string;
  /** A second, smaller line under the empty text. */
  emptyHint?: (t: TFunction) => string;
  /** The card's title; `position` counts from 1. */
  title: (record: unknown, t: TFunction, position: number) => string;
  deleteTooltip?: (t: TFunction) => string;
  /** Memoised: a card whose record is unchanged skips its fields. */
  Body: ComponentType<CardBodyProps<P> & X>;
  remove: (props: P, index: number) => void;
  AddControl: ComponentType<{ ops: OpsRef<P> }>;
}

interface ListCardProps<P extends { zone: LoadedZone }, X extends object> {
  category: Category<P, X>;
  itemKey: string;
  record: unknown;
  index: number;
  issues: readonly ValidationIssue[];
  confirming: boolean;
  control: CardControl;
  ops: OpsRef<P>;
  /** The card's share of the panel's own state, spread so memoisation compares each part. */
  extra: X;
}

function ListCardImpl<P extends { zone: LoadedZone }, X extends object>({
  category,
  itemKey,
  record,
  index,
  issues,
  confirming,
  control,
  ops,
  extra,
}: ListCardProps<P, X>): ReactNode {
  useRenderCount('card');
  const t = useT();
  const at = useLatestRef(index);
  const { Body } = category;
  return (
    <DeviceCardFrame
      itemKey={itemKey}
      index={index}
      title={category.title(record, t, index + 1)}
      issues={issues}
      confirming={confirming}
      control={control}
      deleteTooltip={category.deleteTooltip?.(t)}
    >
      <div className="device-form">
        <Body {...extra} record={record} at={at} ops={ops} />
      </div>
    </DeviceCardFrame>
  );
}

const MemoCard = memo(
  ListCardImpl,
  // The extra parts are compared one by one: the panel builds a fresh object for each draw.
  (a, b) => {
    const keys = Object.keys(a) as (keyof typeof a)[];
    for (const key of keys) {
      if (key === 'extra') continue;
      if (!Object.is(a[key], b[key])) return false;
    }
    return shallowEqual(a.extra, b.extra);
  },
) as typeof ListCardImpl;

function shallowEqual(a: object, b: object): boolean {
  const keysA = Object.keys(a);
  if (keysA.length !== Object.keys(b).length) return false;
  return keysA.every((key) => Object.is((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

const noExtra = {};

export function zoneIssues(zone: LoadedZone): readonly ValidationIssue[] {
  return Array.isArray(zone.errors) ? zone.errors : [];
}

/**
 * While a card's removal waits for its confirmation, the zone is validated ahead as the removal
 * would leave it, once the confirmation is on screen: the removal then draws without doing it.
 */
function usePreparedRemoval(zone: LoadedZone, listKey: string, index: number): void {
  useEffect(() => {
    if (index < 0) return;
    const prepare = () => prepareRemoval(zone.config.name, zone.config.filename, zone.data, listKey, index);
    if (typeof requestAnimationFrame !== 'function') {
      const timer = setTimeout(prepare);
      return () => clearTimeout(timer);
    }
    // A task after the next frame: the confirmation is drawn first.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(prepare)));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [zone, listKey, index]);
}

export function DeviceListPanel<P extends { zone: LoadedZone }, X extends object = object>({
  category,
  props,
  extra,
  onRemoved,
}: {
  category: Category<P, X>;
  props: P;
  /** Each card's share of the panel's own state. */
  extra?: (index: number) => X;
  /** Called after a card's deletion was confirmed and sent. */
  onRemoved?: (index: number) => void;
}): ReactNode {
  useRenderCount('device panel');
  const t = useT();
  const ops = useLatestRef(props);
  const list = deviceList(props.zone.data, category.listKey);
  const errors = zoneIssues(props.zone);
  const { keys, issues, drawCards } = useCards(list, errors, category.issues);
  const { pendingKey, control } = useCardConfirmation(keys, (index) => {
    category.remove(ops.current, index);
    onRemoved?.(index);
  });
  usePreparedRemoval(props.zone, category.listKey, pendingKey === null ? -1 : keys.indexOf(pendingKey));
  const { AddControl } = category;
  return (
    <>
      {list.length === 0 ? <EmptyCard text={category.empty(t)} hint={category.emptyHint?.(t)} /> : null}
      {drawCards((index) => {
        const record = list[index];
        const key = keys[index]!;
        return (
          <MemoCard
            key={key}
            category={category}
            itemKey={key}
            record={record}
            index={index}
            issues={issues[index]!}
            confirming={pendingKey === key}
            control={control}
            ops={ops}
            extra={extra ? extra(index) : (noExtra as X)}
          />
        );
      })}
      <AddControl ops={ops} />
    </>
  );
}
