import { memo, useId } from 'react';
import type { ReactNode } from 'react';
import type { JoinNumberInputProps } from './types';
import { isJoinMissing, joinDisplay, readJoinText } from './joinReading';
import { sameButHandler } from './hooks';
import { useRenderCount } from '../shared';

interface JoinFieldProps extends Omit<JoinNumberInputProps, 'value'> {
  /** Hand-edited files may hold any value under a join key. */
  value: unknown;
  /** The video panel marks a missing join by its outline alone. */
  noGlyph?: boolean | undefined;
}

export function JoinField({ label, value, onChange, hasWarning, compact, noGlyph }: JoinFieldProps): ReactNode {
  useRenderCount('join field');
  const id = useId();
  // NaN (a text without leading digits) counts as missing, like null: shown empty and marked.
  const marked = hasWarning ?? isJoinMissing(value);
  return (
    <div className={compact ? 'crestron-input-group compact' : 'crestron-input-group'}>
      <label className="crestron-label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        type="number"
        className={marked ? 'form-input form-input-small warning' : 'form-input form-input-small'}
        placeholder="ID"
        min={0}
        value={joinDisplay(value)}
        onChange={(e) => onChange(readJoinText(e.currentTarget.value))}
      />
      {marked && !noGlyph ? (
        <span className="input-warning" aria-hidden="true">
          ⚠️
        </span>
      ) : null}
    </div>
  );
}

/** A card body's join field: drawn again only when what it shows changes (see sameButHandler). */
export const CardJoinField = memo(JoinField, sameButHandler);

/** One Crestron join number, as every device card edits it. */
export function JoinNumberInput(props: JoinNumberInputProps): ReactNode {
  return <JoinField {...props} value={props.value} />;
}

/** The same field without the glyph, for the video panel. */
export const VideoJoinInput = memo(function VideoJoinInput(props: JoinFieldProps): ReactNode {
  return <JoinField {...props} noGlyph />;
});
