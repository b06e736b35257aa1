import { useState } from 'react';
import { format } from 'date-fns';
import type { Attachment } from '../../core/messageStore';
import { SERVER_URL } from '../../core/client';
import { fileSize } from './listModel';

const srcOf = (url: string) => (/^https?:\/\//.test(url) ? url : `${SERVER_URL}${url}`);
const expired = (at: string | null | undefined) => !!at && Date.parse(at) <= Date.now();

function Image({ a }: { a: Attachment }) {
  const [loaded, setLoaded] = useState(false);
  return (
    <figure className="qn-att-image">
      <a href={srcOf(a.url)} target="_blank" rel="noreferrer">
        <img src={srcOf(a.url)} alt={a.filename} loading="lazy" decoding="async" className={loaded ? 'qn-loaded' : ''} onLoad={() => setLoaded(true)} />
      </a>
      {a.expires_at && <figcaption>{expired(a.expires_at) ? 'Expiré' : `Expire ${format(new Date(a.expires_at), 'dd/MM HH:mm')}`}</figcaption>}
    </figure>
  );
}

export function MessageAttachments({ attachments }: { attachments: Attachment[] }) {
  return (
    <div className="qn-attachments">
      {attachments.map((a) => {
        const type = a.content_type ?? '';
        if (type.startsWith('image/')) return <Image key={a.id} a={a} />;
        if (type.startsWith('video/'))
          return (
            <div key={a.id} className="qn-att-video">
              <video src={srcOf(a.url)} controls preload="metadata" />
              {a.expires_at && (
                <div>{expired(a.expires_at) ? 'Vidéo expirée' : `Expire le ${format(new Date(a.expires_at), 'dd/MM/yyyy HH:mm')}`}</div>
              )}
            </div>
          );
        return (
          <a key={a.id} className="qn-att-file" href={srcOf(a.url)} download={a.filename} target="_blank" rel="noreferrer">
            <span>{a.filename}</span> <small>{fileSize(a.size ?? 0)}</small>
          </a>
        );
      })}
    </div>
  );
}
