// highlight.js with its common languages and the github-dark colours, loaded on first use.
import hljs from 'highlight.js/lib/common';
import 'highlight.js/styles/github-dark.css';

export function highlight(code: string, language: string): string | null {
  try {
    if (language && hljs.getLanguage(language)) {
      return hljs.highlight(code, { language, ignoreIllegals: true }).value;
    }
  } catch {
    // fall through to detection
  }
  try {
    const auto = hljs.highlightAuto(code);
    return auto.language ? auto.value : null;
  } catch {
    return null;
  }
}
