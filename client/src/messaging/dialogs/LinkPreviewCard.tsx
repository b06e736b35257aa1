import { useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import { dialogKeys } from '../queryKeys';
import { dialogCalls, webUrl } from './dialogApi';
import './dialogs.css';

const HOUR = 3_600_000;

/** First web address in a message, as the list looks it up for a preview. */
export function firstLink(content: string | null | undefined): string | null {
  return content?.match(/https?:\/\/[^\s<>"]+/)?.[0] ?? null;
}

export function LinkPreviewCard({ url }: { url: string }) {
  const { data } = useQuery({ queryKey: dialogKeys.og(url), queryFn: () => dialogCalls.og(url), staleTime: HOUR, gcTime: HOUR, retry: false });
  const [imageFailed, setImageFailed] = useState(false);
  if (!data || !(data.title || data.description || data.image)) return null;
  const target = webUrl(data.url) ?? '#';
  const image = webUrl(data.image);
  return (
    <div className="qn-og-card" data-testid="link-preview">
      {data.site_name && <div className="qn-og-site">{data.site_name}</div>}
      {data.title && (
        <a className="qn-og-title" href={target} target="_blank" rel="noopener noreferrer">
          {data.title}
        </a>
      )}
      {data.description && <p className="qn-og-desc">{data.description}</p>}
      {image && !imageFailed && <img className="qn-og-image" src={image} alt="" loading="lazy" decoding="async" onError={() => setImageFailed(true)} />}
      <a className="qn-og-url" href={target} target="_blank" rel="noopener noreferrer">
        {target}
      </a>
    </div>
  );
}
