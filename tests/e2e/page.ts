// Reading the page as a person sees it: a field by the text of its label, a mark by its colour.
import type { WebDriver, WebElement } from 'selenium-webdriver';

/**
 * A script snippet defining `colourOf(cssColour)`: the name of the theme's red or orange (the
 * colours of errors and warnings), any other colour as the engine gives it.
 */
export const COLOUR_OF = `
  const colourOf = (c) => ({ 'rgb(239, 68, 68)': 'red', 'rgb(245, 158, 11)': 'orange' })[c] ?? c;
`;

/** The control named by the first label whose text is `caption`, inside the elements matching `within`. */
export async function labelled(driver: WebDriver, caption: string, within = 'body'): Promise<WebElement> {
  const control = (await driver.executeScript(
    `const label = [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent.trim() === arguments[1]);
     return label?.control ?? null;`,
    within,
    caption,
  )) as WebElement | null;
  if (!control) throw new Error(`no field labelled "${caption}" in ${within}`);
  return control;
}

/**
 * Script, wait and click helpers over the driver of the session of the moment (`driver` is asked
 * at each call: a test file starts its application again between tests).
 */
export function pageActions(driver: () => WebDriver) {
  const script = <T>(body: string, ...args: unknown[]): Promise<T> =>
    driver().executeScript(body, ...args) as Promise<T>;
  const until = async (body: string, ...args: unknown[]): Promise<void> => {
    await driver().wait(() => script<boolean>(body, ...args), 15_000, `waiting for: ${body}`);
  };
  /** Clicks, with a real pointer, the first element matching css whose text holds text. */
  const clickText = async (css: string, text: string): Promise<void> => {
    const el = await script<WebElement | null>(
      'return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])) ?? null',
      css,
      text,
    );
    if (!el) throw new Error(`nothing matches ${css} with "${text}"`);
    await el.click();
  };
  return { script, until, clickText };
}
