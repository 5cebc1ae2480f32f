// Helpers that several groups of operations use: paths, the text form of hand-edited members,
// the issues of edited data.
import { validateZone, type ValidationIssue } from '../model';

export { isSet } from '../model';

/**
 * A zone entry's member as text. Hand-edited lists can hold an object whose "toString" is no
 * function, which String() refuses: that must not stop a load or a save.
 */
export function textOf(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

export const configPath = (folder: string) => `${folder}/zones.config.json`;
export const zonePath = (folder: string, filename: unknown) => `${folder}/${textOf(filename)}.json`;

/** The issues of edited data; data that no longer reads keeps the issues it had. */
export function revalidate(
  name: unknown,
  filename: unknown,
  data: unknown,
  fallback: ValidationIssue[],
  previous?: unknown,
): ValidationIssue[] {
  try {
    return validateZone(name as string, filename as string, data, previous);
  } catch {
    return fallback;
  }
}
