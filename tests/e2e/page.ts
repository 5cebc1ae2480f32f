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
