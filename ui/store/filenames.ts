// Zone file names are kept to ASCII letters, digits (and "_", "-" when typed) so that a name
// can never reach outside the project folder or differ between file systems.

const COMBINING_MARKS = /[\u0300-\u036f]/g;
const NOT_NAME_CHAR = /[^A-Za-z0-9]/g;
const NOT_TYPED_NAME_CHAR = /[^A-Za-z0-9_-]/g;

function strip(text: string, drop: RegExp): string {
  const result = text.normalize('NFD').replace(COMBINING_MARKS, '').replace(drop, '');
  return result === '' ? 'zone' : result;
}

/** The file name derived from a zone name ("Salle à manger" -> "Salleamanger"). */
export function filenameFromName(name: string): string {
  return strip(name, NOT_NAME_CHAR);
}

/** A typed file name made safe; "_" and "-" stay, a typed ".json" keeps only its letters. */
export function sanitizeFilename(filename: string): string {
  return strip(filename, NOT_TYPED_NAME_CHAR);
}
