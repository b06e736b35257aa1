import { useEffect, useRef, useState } from 'react';

type Highlighter = (code: string, language: string) => string | null;
let loaded: Promise<Highlighter> | null = null;
export const loadHighlighter = () => (loaded ??= import('./highlight').then((m) => m.highlight));

interface Props {
  language: string;
  code: string;
}

export function CodeBlock({ language, code }: Props) {
  const [html, setHtml] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    let live = true;
    void loadHighlighter().then((highlight) => {
      if (live) setHtml(highlight(code, language));
    });
    return () => {
      live = false;
    };
  }, [code, language]);

  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = () => {
    void navigator.clipboard?.writeText(code).then(() => {
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), 1500);
    });
  };

  return (
    <div className="qn-codeblock">
      <div className="qn-codeblock-header">
        <span className="qn-codeblock-lang">{language || 'code'}</span>
        <button type="button" className="qn-codeblock-copy" onClick={copy}>
          {copied ? '✓ Copié' : 'Copier'}
        </button>
      </div>
      {html !== null ? (
        // The highlighter escapes the code itself; this is the only markup inserted as HTML.
        <pre className="hljs">
          <code dangerouslySetInnerHTML={{ __html: html }} />
        </pre>
      ) : (
        <pre className="hljs">
          <code>{code}</code>
        </pre>
      )}
    </div>
  );
}
