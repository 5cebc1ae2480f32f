import { render } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { i18n, setupTranslations } from './i18n';
import { StrongText, splitStrong } from './StrongText';

beforeAll(() => {
  setupTranslations();
});

const hostile = [
  '<img src=x onerror=alert(1)>',
  '</strong><script>alert(1)</script>',
  '<strong>bold</strong>',
  '{{filename}}',
];

describe('StrongText', () => {
  it.each([
    ['fr', 'Le fichier ', ' sera supprimé définitivement.'],
    ['en', 'The file ', ' will be permanently deleted.'],
  ] as const)('bolds the file name of the delete warning (%s)', async (lng, before, after) => {
    await i18n.changeLanguage(lng);
    const { container } = render(
      <p>
        <StrongText k="zonesConfig.deleteWarning" values={{ filename: 'salon' }} />
      </p>,
    );
    expect(container.textContent).toBe(`${before}salon.json${after}`);
    expect(container.querySelectorAll('strong')).toHaveLength(1);
    expect(container.querySelector('strong')?.textContent).toBe('salon.json');
    await i18n.changeLanguage('fr');
  });

  it.each(hostile)('shows %j as text, never as markup', (filename) => {
    const { container } = render(
      <p>
        <StrongText k="zonesConfig.deleteWarning" values={{ filename }} />
      </p>,
    );
    expect(container.querySelector('img, script')).toBeNull();
    expect(container.querySelectorAll('strong')).toHaveLength(1);
    expect(container.querySelector('strong')?.textContent).toBe(`${filename}.json`);
  });

  it('follows a language switch', async () => {
    const { container } = render(<StrongText k="zonesConfig.deleteWarning" values={{ filename: 'a' }} />);
    expect(container.textContent).toContain('Le fichier');
    await i18n.changeLanguage('en');
    expect(container.textContent).toContain('The file');
    await i18n.changeLanguage('fr');
  });
});

describe('splitStrong', () => {
  it.each([
    ['no marker', 'plain {{v}}', { v: 1 }, 'plain 1', []],
    ['two markers', '<strong>{{a}}</strong> and <strong>b</strong>', { a: 'x' }, 'x and b', ['x', 'b']],
    ['object value as JSON', '<strong>{{v}}</strong>', { v: { a: 1 } }, '{"a":1}', ['{"a":1}']],
    ['null value as nothing', 'n=<strong>{{v}}</strong>', { v: null }, 'n=', ['']],
    ['missing value left as written', 'x {{v}}', {}, 'x {{v}}', []],
  ])('%s', (_label, template, values, text, bold) => {
    const { container } = render(<p>{splitStrong(template, values)}</p>);
    expect(container.textContent).toBe(text);
    expect([...container.querySelectorAll('strong')].map((s) => s.textContent)).toEqual(bold);
  });
});
