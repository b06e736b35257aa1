import { useMediaSrc } from '../../core/session/media';
import { renderMarkdown } from './Markdown';

const UPLOAD = /\/uploads\/[\w.-]+\.(?:png|jpe?g|gif|webp|mp4|webm|mov)/gi;
const IMAGE = /\.(?:png|jpe?g|gif|webp)$/i;

export type Piece = { kind: 'image' | 'video'; path: string } | { kind: 'text'; text: string };

export function splitMedia(text: string): Piece[] {
  const pieces: Piece[] = [];
  let last = 0;
  for (const m of text.matchAll(UPLOAD)) {
    if (m.index > last) pieces.push({ kind: 'text', text: text.slice(last, m.index) });
    pieces.push({ kind: IMAGE.test(m[0]) ? 'image' : 'video', path: m[0] });
    last = m.index + m[0].length;
  }
  if (last < text.length) pieces.push({ kind: 'text', text: text.slice(last) });
  return pieces;
}

interface Props {
  content: unknown;
  /** Opens the image viewer over every image of the text, starting at `index`. */
  onOpenImage?: (paths: string[], index: number) => void;
}

function InlineVideo({ path }: { path: string }) {
  return <video className="qn-inline-video" src={useMediaSrc(path)} controls playsInline preload="metadata" />;
}

function InlineImage({ path, onClick }: { path: string; onClick?: () => void }) {
  return <img className="qn-inline-image" src={useMediaSrc(path)} alt="" loading="lazy" onClick={onClick} />;
}

/** Renders upload paths as inline images and videos, and the text around them as markdown. */
export function InlineMediaContent({ content, onOpenImage }: Props) {
  if (typeof content !== 'string') return null;
  const pieces = splitMedia(content);
  const images = pieces.flatMap((p) => (p.kind === 'image' ? [p.path] : []));
  return (
    <div className="qn-inline-media">
      {pieces.map((p, i) => {
        if (p.kind === 'text') return p.text ? <div key={i}>{renderMarkdown(p.text)}</div> : null;
        if (p.kind === 'video') return <InlineVideo key={i} path={p.path} />;
        const index = images.indexOf(p.path);
        return <InlineImage key={i} path={p.path} onClick={onOpenImage ? () => onOpenImage(images, index) : undefined} />;
      })}
    </div>
  );
}
