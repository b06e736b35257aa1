import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, test, vi } from 'vitest';
import { loadHighlighter } from './CodeBlock';
import { InlineMediaContent, splitMedia } from './InlineMediaContent';
import { MarkdownContent, renderMarkdown } from './Markdown';
import { relativeFr } from './timestamp';

const html = (content: string, emojis?: Record<string, string>) =>
  renderToStaticMarkup(<>{renderMarkdown(content, emojis)}</>).replace(/^<div class="qn-markdown">|<\/div>$/g, '');

describe('blocks and inline elements', () => {
  test.each([
    ['**a _b_**', '<div class="qn-md-line"><strong>a _b_</strong></div>'],
    ['> one\n> two', '<blockquote>one</blockquote><blockquote>two</blockquote>'],
    ['# h1\n## h2\n### h3\n#### h4', '<h1>h1</h1><h2>h2</h2><h3>h3</h3><div class="qn-md-line">#### h4</div>'],
    ['- a\n* b\nc', '<ul><li>a</li><li>b</li></ul><div class="qn-md-line">c</div>'],
    ['3. x\n4. y\n5. z', '<ol><li>x</li><li>y</li><li>z</li></ol>'],
    ['a\n\n   \nb', '<div class="qn-md-line">a</div><br/><br/><div class="qn-md-line">b</div>'],
    ['<img src=x onerror=alert(1)>', '<div class="qn-md-line">&lt;img src=x onerror=alert(1)&gt;</div>'],
    ['@here <@42>', '<div class="qn-md-line"><span class="mention mention-everyone">@here</span> <span class="mention">&lt;@42&gt;</span></div>'],
    ['~~x~~ __y__ `z`', '<div class="qn-md-line"><s>x</s> <u>y</u> <code class="qn-inline-code">z</code></div>'],
    ['[doc](https://ex.org/d)', '<div class="qn-md-line"><a href="https://ex.org/d" target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer">doc</a></div>'],
    [':wave:', '<div class="qn-md-line">:wave:</div>'],
    ['<t:99999999999999999999:F>', '<div class="qn-md-line">&lt;t:99999999999999999999:F&gt;</div>'],
  ])('%j', (content, expected) => {
    expect(html(content)).toBe(expected);
  });

  test('custom emojis come from the map only, for their exact name', () => {
    const out = html(':wave: :nope: :toString:', { wave: '/emojis/wave.png' });
    expect(out).toContain('<img class="qn-custom-emoji" src="/emojis/wave.png" alt="wave" title=":wave:" loading="lazy"/>');
    expect(out).toContain(':nope: :toString:');
  });

  test('a fence without a closing line takes the rest of the message as code', () => {
    render(<MarkdownContent content={'avant\n```js\nconst a = "**x**";\n# not a heading'} />);
    expect(screen.getByText('js')).toBeInTheDocument();
    expect(screen.queryByRole('heading')).toBeNull();
    expect(document.querySelector('pre')?.textContent).toBe('const a = "**x**";\n# not a heading');
  });

  test('non-string content renders nothing', () => {
    expect(renderMarkdown(undefined)).toBeNull();
    expect(renderMarkdown(42)).toBeNull();
  });
});

describe('code blocks', () => {
  test('highlighted by language, copy button writes the raw code and confirms for 1500 ms', async () => {
    await loadHighlighter();
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<MarkdownContent content={'```python\ndef f(): return "<b>"\n```'} />);
    await screen.findByText('def');
    expect(document.querySelector('.hljs-keyword')).not.toBeNull();
    expect(document.querySelector('pre b')).toBeNull();

    vi.useFakeTimers({ shouldAdvanceTime: true });
    await userEvent.click(screen.getByRole('button', { name: 'Copier' }));
    expect(writeText).toHaveBeenCalledWith('def f(): return "<b>"');
    expect(await screen.findByRole('button', { name: '✓ Copié' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1500));
    expect(screen.getByRole('button', { name: 'Copier' })).toBeInTheDocument();
    vi.useRealTimers();
  });

  test('without a language the header says "code"', () => {
    render(<MarkdownContent content={'```\nx\n```'} />);
    expect(screen.getByText('code')).toBeInTheDocument();
  });
});

describe('spoiler', () => {
  test('is a button named for screen readers and reveals on Enter', async () => {
    render(<MarkdownContent content="fin : ||Rosebud||" />);
    const spoiler = screen.getByRole('button', { name: 'Contenu masqué — cliquer pour révéler' });
    spoiler.focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('button', { name: 'Contenu masqué — cliquer pour révéler' })).toBeNull();
    expect(screen.getByText('Rosebud')).toBeInTheDocument();
  });
});

describe('timestamps', () => {
  const now = Date.UTC(2026, 11, 15, 12, 0, 0);
  test.each([
    [now - 59_000, "à l'instant"],
    [now + 30_000, "à l'instant"],
    [now - 60_000, 'il y a 1 minute'],
    [now - 59 * 60_000, 'il y a 59 minutes'],
    [now - 60 * 60_000, 'il y a 1 heure'],
    [now + 5 * 3_600_000, 'dans 5 heures'],
    [now - 24 * 3_600_000, 'il y a 1 jour'],
    [now - 400 * 86_400_000, 'il y a 400 jours'],
  ])('%s', (then, text) => {
    expect(relativeFr(then, now)).toBe(text);
  });

  test('the element shows the French form with the full date as tooltip', () => {
    render(<MarkdownContent content="<t:1765800000:d>" />);
    const time = document.querySelector('time')!;
    expect(time.textContent).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(time.title).toMatch(/2025/);
  });
});

// Classic payloads in every place user text reaches; nothing that can run script may come out.
const PAYLOADS = [
  '<script>alert(1)</script>',
  '<img src=x onerror=alert(1)>',
  '<svg onload=alert(1)>',
  '<iframe src="javascript:alert(1)"></iframe>',
  '"><script>alert(1)</script>',
  "'><img src=x onerror=alert(1)>",
  '<a href="javascript:alert(1)">x</a>',
  'javascript:alert(1)',
  '[x](javascript:alert(1))',
  '[x](https://ex.org" onmouseover="alert(1))',
  '[<img src=x onerror=alert(1)>](https://ex.org)',
  'https://ex.org/"><script>alert(1)</script>',
  'https://ex.org/<img/src/onerror=alert(1)>',
  '```<script>alert(1)</script>\n<img src=x onerror=alert(1)>\n```',
  '```html" onload="alert(1)\n<b>x</b>\n```',
  ':<img src=x onerror=alert(1)>:',
  '<@"><img src=x onerror=alert(1)>>',
  '||<img src=x onerror=alert(1)>||',
  '**<svg/onload=alert(1)>**',
  '> <script>alert(1)</script>',
  '# <style>*{display:none}</style>',
  '- <object data="javascript:alert(1)">',
  '1. <embed src="javascript:alert(1)">',
  '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
  '`<img src=x onerror=alert(1)>`',
  '<t:1:R><img src=x onerror=alert(1)>',
  '&lt;script&gt;alert(1)&lt;/script&gt;',
  '<form action="javascript:alert(1)"><button>x</button></form>',
  '<base href="javascript://">',
  '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">',
];
const DANGEROUS_TAGS = ['script', 'iframe', 'object', 'embed', 'svg', 'math', 'style', 'form', 'base', 'meta', 'link'];

describe('nothing typed becomes markup', () => {
  test.each(PAYLOADS)('%s', async (payload) => {
    await loadHighlighter();
    const { container } = render(
      <>
        <MarkdownContent content={payload} />
        <InlineMediaContent content={payload} />
      </>,
    );
    await new Promise((r) => setTimeout(r, 0));
    for (const tag of DANGEROUS_TAGS) expect(container.querySelector(tag)).toBeNull();
    for (const el of container.querySelectorAll('*')) {
      for (const attr of el.getAttributeNames()) expect(attr.startsWith('on')).toBe(false);
      const href = el.getAttribute('href') ?? el.getAttribute('src');
      if (href !== null) expect(href).not.toMatch(/^\s*javascript:/i);
    }
    for (const img of container.querySelectorAll('img')) expect(img.className).toMatch(/qn-(custom-emoji|inline-image)/);
  });
});

describe('inline media', () => {
  test('upload paths become images and videos, the rest is markdown', () => {
    expect(splitMedia('voir /uploads/a-1.PNG puis /uploads/clip.mp4 et /uploads/doc.pdf')).toEqual([
      { kind: 'text', text: 'voir ' },
      { kind: 'image', path: '/uploads/a-1.PNG' },
      { kind: 'text', text: ' puis ' },
      { kind: 'video', path: '/uploads/clip.mp4' },
      { kind: 'text', text: ' et /uploads/doc.pdf' },
    ]);
  });

  test('clicking an image opens the viewer over all images of the text at that one', async () => {
    const open = vi.fn();
    render(<InlineMediaContent content={'/uploads/a.png **b** /uploads/c.jpg'} onOpenImage={open} />);
    const images = document.querySelectorAll('img');
    await userEvent.click(images[1]!);
    expect(open).toHaveBeenCalledWith(['/uploads/a.png', '/uploads/c.jpg'], 1);
    expect(screen.getByText('b').tagName).toBe('STRONG');
  });
});
