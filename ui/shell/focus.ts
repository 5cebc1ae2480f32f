const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

/** Whether focus can go to `el` now: not disabled, not in an inert part of the page. */
export function canTakeFocus(el: HTMLElement): boolean {
  return !el.matches(':disabled') && el.closest('[inert]') === null;
}

/** The elements under `root` that Tab reaches, in document order. */
export function tabbableIn(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(canTakeFocus);
}

/**
 * Focus somewhere sensible when the element that had it is gone: the first control of the
 * shown panel, else the first one of the main panel (its header), never inside `except`.
 */
export function focusInMainPanel(main: HTMLElement, except: Element): void {
  const outside = (el: HTMLElement) => !except.contains(el);
  const content = main.querySelector<HTMLElement>('.main-content');
  const target = (content ? tabbableIn(content).find(outside) : undefined) ?? tabbableIn(main).find(outside);
  target?.focus();
}
