import { useState } from 'react';
import { format } from 'date-fns';
import type { Attachment } from '../messageStore';
import { useMediaSrc } from '../../core/session/media';
import { ServiceFileLink } from '../../core/session/ServiceFileLink';
import { fileSize } from './listModel';

const expired = (at: string | null | undefined) => !!at && Date.parse(at) <= Date.now();
const REVEAL = 'Contenu potentiellement explicite — cliquer pour afficher';

function Image({ a, blurred, onOpen, onReveal }: { a: Attachment; blurred: boolean; onOpen: () => void; onReveal: () => void }) {
  const [loaded, setLoaded] = useState(false);
  const src = useMediaSrc(a.url);
  return (
    <figure className={blurred ? 'qn-att-image qn-att-blurred' : 'qn-att-image'}>
      <button type="button" className="qn-att-image-open" aria-label={blurred ? undefined : `Ouvrir ${a.filename}`} disabled={blurred} onClick={onOpen}>
        <img src={src} alt={a.filename} loading="lazy" decoding="async" className={loaded ? 'qn-loaded' : ''} onLoad={() => setLoaded(true)} />
      </button>
      {blurred && (
        <button type="button" className="qn-att-reveal" onClick={onReveal}>
          {REVEAL}
        </button>
      )}
      {a.expires_at && <figcaption>{expired(a.expires_at) ? 'Expiré' : `Expire ${format(new Date(a.expires_at), 'dd/MM HH:mm')}`}</figcaption>}
    </figure>
  );
}

function Video({ url }: { url: string }) {
  return <video src={useMediaSrc(url)} controls preload="metadata" />;
}

function FileLink({ a }: { a: Attachment }) {
  return (
    <ServiceFileLink className="qn-att-file" url={a.url} filename={a.filename}>
      <span>{a.filename}</span> <small>{fileSize(a.size ?? 0)}</small>
    </ServiceFileLink>
  );
}

interface Props {
  attachments: Attachment[];
  /** media hidden by the explicit-content filter until revealed */
  blurred?: boolean;
  onReveal?: () => void;
  /** index among the message's images */
  onOpenImage?: (index: number) => void;
}

export function MessageAttachments({ attachments, blurred = false, onReveal = () => {}, onOpenImage = () => {} }: Props) {
  let imageIndex = 0;
  return (
    <div className="qn-attachments">
      {attachments.map((a) => {
        const type = a.content_type ?? '';
        if (type.startsWith('image/')) {
          const i = imageIndex++;
          return <Image key={a.id} a={a} blurred={blurred} onReveal={onReveal} onOpen={() => !blurred && onOpenImage(i)} />;
        }
        if (type.startsWith('video/'))
          return (
            <div key={a.id} className="qn-att-video">
              {blurred ? (
                <button type="button" className="qn-att-reveal qn-att-video-hidden" onClick={onReveal}>
                  {REVEAL}
                </button>
              ) : (
                <Video url={a.url} />
              )}
              {a.expires_at && (
                <div>{expired(a.expires_at) ? 'Vidéo expirée' : `Expire le ${format(new Date(a.expires_at), 'dd/MM/yyyy HH:mm')}`}</div>
              )}
            </div>
          );
        return (
          <FileLink key={a.id} a={a} />
        );
      })}
    </div>
  );
}
