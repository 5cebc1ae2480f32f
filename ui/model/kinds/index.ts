// The device kinds of a zone file. A new kind is a module beside these and a place in each list.

import { audioKind } from './audio';
import { blindKind } from './blinds';
import { globalKind } from './global';
import { lightPresetKind } from './lightPresets';
import { hvacKind } from './hvac';
import { lightKind } from './lights';
import { videoKind } from './video';

export { audioKind, blindKind, globalKind, hvacKind, lightKind, lightPresetKind, videoKind };
export type { ExtraRules, ListKind, SingleKind } from './kind';

/** Every kind in the zone tree's order, which is the file's. */
export const deviceKinds = [lightKind, lightPresetKind, blindKind, audioKind, videoKind, hvacKind, globalKind] as const;

/** The list kinds in checking order: presets come after HVAC although they are the second list of the file. */
export const checkedLists = [lightKind, blindKind, audioKind, videoKind, hvacKind, lightPresetKind] as const;

/** The single-record kinds, checked after every list. */
export const checkedSingles = [globalKind] as const;

export type DeviceKindModule = (typeof deviceKinds)[number];

/** The selection type of each kind's panel. */
export type DeviceKind = DeviceKindModule['kind'];

/** The word in the ids of a list kind's issues, before each record's place. */
export type IssueKind = (typeof checkedLists)[number]['issueKind'];
