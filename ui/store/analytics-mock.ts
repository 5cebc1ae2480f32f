// Stand-in for the analytics module in the store tests, so no event leaves and each can be
// checked. Use it as `vi.mock('../analytics', () => import('./analytics-mock'))`: the mock call
// itself must stay in each test file, where vitest hoists it above the imports.
import { vi } from 'vitest';

export const trackProjectCreated = vi.fn();
export const trackProjectOpened = vi.fn();
export const trackProjectSaved = vi.fn();
export const trackZoneCreated = vi.fn();
export const trackZoneDeleted = vi.fn();
export const trackDeviceAdded = vi.fn();
