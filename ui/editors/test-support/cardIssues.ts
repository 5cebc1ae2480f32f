// Device lists whose cards the label of an issue's path cannot tell apart (fallback labels that
// begin one another, names that repeat or begin one another), with the issues each card must
// show: those validation makes for its own record at its own place.
import { blindKind, lightKind, validateDevice, videoKind } from '../../model';
import type { ListKind, ValidationIssue } from '../../model';

export type CardKind = 'lights' | 'blinds' | 'video';

interface KindShape {
  /** The list's key in the zone file. */
  list: string;
  /** Its rules, as validation holds them. */
  rules: ListKind;
  /** The joins validation checks, in its order, by group. */
  joins: ReadonlyArray<readonly [string, string]>;
  /** The name an added record gets. */
  added: string;
}

export const kinds: Record<CardKind, KindShape> = {
  lights: {
    list: 'lights',
    rules: lightKind,
    joins: [
      ['digital', 'power_on'],
      ['digital', 'power_off'],
      ['ushort', 'intensity'],
    ],
    added: 'Nouvelle lumière',
  },
  blinds: {
    list: 'blinds',
    rules: blindKind,
    joins: [
      ['digital', 'up'],
      ['digital', 'stop'],
      ['digital', 'down'],
    ],
    added: 'Nouveau store',
  },
  video: {
    list: 'video_zones',
    rules: videoKind,
    joins: [['ushort', 'source_select']],
    added: 'Nouvelle zone vidéo',
  },
};

/** Which joins a record has: every one, none, only the first (set to 10) or all but the first. */
export type Joins = 'all' | 'none' | 'first' | 'butFirst';

export function device(kind: CardKind, name: string, joins: Joins, sources?: unknown[]): Record<string, unknown> {
  const commands: Record<string, Record<string, number>> = { digital: {}, ushort: {} };
  kinds[kind].joins.forEach(([group, key], n) => {
    const set = joins === 'all' || (joins === 'first' ? n === 0 : joins === 'butFirst' && n > 0);
    if (set) commands[group]![key] = 10 + n;
  });
  const record: Record<string, unknown> = { name, commands };
  if (kind === 'lights') record['is_rgb'] = false;
  if (kind === 'video') record['sources'] = sources ?? [];
  return record;
}

export const source = (id: number | null, name: string) => ({ id, name, icon: 'tv.fill', show_keypad: false });

export interface CardIssueCase {
  label: string;
  kind: CardKind;
  records: Record<string, unknown>[];
  /** The fields of each card's issue lines, in order. */
  fields: string[][];
}

const times = <T>(n: number, make: (i: number) => T): T[] => Array.from({ length: n }, (_, i) => make(i));

export const cardIssueCases: CardIssueCase[] = [
  {
    label: '12 unnamed lights: #1 shows none of #10 to #12',
    kind: 'lights',
    records: times(12, () => device('lights', '', 'none')),
    fields: times(12, () => ['name', 'power_on', 'power_off', 'intensity']),
  },
  {
    label: 'lights "Spot" and "Spot 2": "Spot" shows none of "Spot 2"',
    kind: 'lights',
    records: [device('lights', 'Spot', 'all'), device('lights', 'Spot 2', 'butFirst')],
    fields: [[], ['power_on']],
  },
  {
    label: 'two lights named "Spot": each shows its own',
    kind: 'lights',
    records: [device('lights', 'Spot', 'butFirst'), device('lights', 'Spot', 'all')],
    fields: [['power_on'], []],
  },
  {
    label: '12 lights named as added: #1 with its Power ON set has no line for it',
    kind: 'lights',
    records: times(12, (i) => device('lights', kinds.lights.added, i === 0 ? 'first' : 'none')),
    fields: times(12, (i) => (i === 0 ? ['power_off', 'intensity'] : ['power_on', 'power_off', 'intensity'])),
  },
  {
    label: '12 unnamed blinds: #1 shows none of #10 to #12',
    kind: 'blinds',
    records: times(12, () => device('blinds', '', 'none')),
    fields: times(12, () => ['name', 'up', 'stop', 'down']),
  },
  {
    label: 'blinds "Volet" and "Volet 2": "Volet" shows none of "Volet 2"',
    kind: 'blinds',
    records: [device('blinds', 'Volet', 'all'), device('blinds', 'Volet 2', 'butFirst')],
    fields: [[], ['up']],
  },
  {
    label: 'two blinds named "Volet": each shows its own',
    kind: 'blinds',
    records: [device('blinds', 'Volet', 'all'), device('blinds', 'Volet', 'butFirst')],
    fields: [[], ['up']],
  },
  {
    label: '12 blinds named as added: #1 with its up set has no line for it',
    kind: 'blinds',
    records: times(12, (i) => device('blinds', kinds.blinds.added, i === 0 ? 'first' : 'none')),
    fields: times(12, (i) => (i === 0 ? ['stop', 'down'] : ['up', 'stop', 'down'])),
  },
  {
    label: '12 unnamed video zones with an unnamed source: #1 shows none of #10 to #12',
    kind: 'video',
    records: times(12, () => device('video', '', 'none', [source(null, '')])),
    fields: times(12, () => ['name', 'source_select', 'id', 'name']),
  },
  {
    label: 'video zones "TV" and "TV 2": the source of "TV 2" is on its card only',
    kind: 'video',
    records: [device('video', 'TV', 'all', [source(1, 'Box')]), device('video', 'TV 2', 'all', [source(null, 'PC')])],
    fields: [[], ['id']],
  },
  {
    label: 'two video zones named "TV": each shows its own sources',
    kind: 'video',
    records: [
      device('video', 'TV', 'all', [source(1, 'Box'), source(2, '')]),
      device('video', 'TV', 'all', [source(1, 'Box'), source(2, 'PC')]),
    ],
    fields: [['name'], []],
  },
  {
    label: '12 video zones named as added: #1 with its source select set has no line for it',
    kind: 'video',
    records: times(12, (i) => device('video', kinds.video.added, i === 0 ? 'first' : 'none', [source(1, 'Box')])),
    fields: times(12, (i) => (i === 0 ? [] : ['source_select'])),
  },
];

/** The issues validation makes for the record at `index` of its list, alone. */
export function ownIssues(
  kind: CardKind,
  record: unknown,
  index: number,
  zoneName = 'Salon',
  zoneFilename = 'Salon',
): ValidationIssue[] {
  const list: ValidationIssue[] = [];
  validateDevice(kinds[kind].rules, zoneName, zoneFilename, record, index, list);
  return list;
}

/** A card's issue lines as it draws them. */
export const issueLines = (issues: readonly ValidationIssue[]) =>
  issues.map((issue) => `⚠️ ${issue.field}: ${issue.message}`);
