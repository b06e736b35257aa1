import { Fragment, type ReactNode } from 'react';
import { parseBlocks } from './blocks';
import { CodeBlock } from './CodeBlock';
import { tokenizeInline, type InlineToken } from './inline';
import { Spoiler } from './Spoiler';
import { formatTimestamp } from './timestamp';
import './markdown.css';
import { ServiceImage } from '../../core/session/ServiceImage';

export type EmojiMap = Readonly<Record<string, string>>;

const LINK_PROPS = { target: '_blank', rel: 'noopener noreferrer', referrerPolicy: 'no-referrer' } as const;

function renderToken(t: InlineToken, key: number, emojis: EmojiMap | undefined, nowMs: number): ReactNode {
  switch (t.kind) {
    case 'text':
      return t.text;
    case 'code':
      return <code key={key} className="qn-inline-code">{t.text}</code>;
    case 'boldItalic':
      return (
        <strong key={key}>
          <em>{t.text}</em>
        </strong>
      );
    case 'bold':
      return <strong key={key}>{t.text}</strong>;
    case 'italic':
      return <em key={key}>{t.text}</em>;
    case 'underline':
      return <u key={key}>{t.text}</u>;
    case 'strike':
      return <s key={key}>{t.text}</s>;
    case 'spoiler':
      return <Spoiler key={key} text={t.text} />;
    case 'mention':
      return <span key={key} className="mention">{t.text}</span>;
    case 'everyone':
      return <span key={key} className="mention mention-everyone">{t.text}</span>;
    case 'timestamp': {
      const shown = formatTimestamp(t.seconds, t.format, nowMs);
      if (!shown) return t.raw;
      return (
        <time key={key} className="qn-timestamp" dateTime={new Date(t.seconds * 1000).toISOString()} title={shown.title}>
          {shown.text}
        </time>
      );
    }
    case 'link':
      return (
        <a key={key} href={t.href} {...LINK_PROPS}>
          {t.text}
        </a>
      );
    case 'bareLink':
      return (
        <Fragment key={key}>
          <a href={t.href} {...LINK_PROPS}>
            {t.href}
          </a>
          {t.trailing}
        </Fragment>
      );
    case 'emoji': {
      const src = emojis && Object.hasOwn(emojis, t.name) ? emojis[t.name] : undefined;
      if (!src) return t.raw;
      return <ServiceImage key={key} className="qn-custom-emoji" src={src} alt={t.name} title={`:${t.name}:`} loading="lazy" />;
    }
  }
}

export function renderInline(text: string, emojis?: EmojiMap, nowMs = Date.now()): ReactNode[] {
  return tokenizeInline(text).map((t, i) => renderToken(t, i, emojis, nowMs));
}

/** The message renderer: content in the house dialect to display elements; never user HTML. */
export function renderMarkdown(content: unknown, emojis?: EmojiMap): ReactNode {
  if (typeof content !== 'string') return null;
  const now = Date.now();
  const inline = (text: string) => renderInline(text, emojis, now);
  return (
    <div className="qn-markdown">
      {parseBlocks(content).map((b, i) => {
        switch (b.kind) {
          case 'code':
            return <CodeBlock key={i} language={b.language} code={b.code} />;
          case 'quote':
            return <blockquote key={i}>{inline(b.text)}</blockquote>;
          case 'heading': {
            const H = `h${b.level}` as const;
            return <H key={i}>{inline(b.text)}</H>;
          }
          case 'bullets':
            return (
              <ul key={i}>
                {b.items.map((item, j) => (
                  <li key={j}>{inline(item)}</li>
                ))}
              </ul>
            );
          case 'numbered':
            return (
              <ol key={i}>
                {b.items.map((item, j) => (
                  <li key={j}>{inline(item)}</li>
                ))}
              </ol>
            );
          case 'blank':
            return <br key={i} />;
          case 'line':
            return (
              <div key={i} className="qn-md-line">
                {inline(b.text)}
              </div>
            );
        }
      })}
    </div>
  );
}

export function MarkdownContent({ content, emojis }: { content: unknown; emojis?: EmojiMap }) {
  return <>{renderMarkdown(content, emojis)}</>;
}
