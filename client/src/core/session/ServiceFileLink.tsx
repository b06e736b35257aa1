import type { ReactNode } from 'react';
import { credentials } from './credentials';
import { downloadMedia, mediaRoute } from './media';

/** A link that saves a stored file under its name. */
export function ServiceFileLink({ url, filename, className, children }: { url: string; filename: string; className?: string; children: ReactNode }) {
  const route = mediaRoute(url, credentials.bearer);
  return (
    <a
      className={className}
      href={route ? (route.kind === 'direct' ? route.src : route.url) : undefined}
      download={filename}
      target="_blank"
      rel="noreferrer"
      onClick={(e) => {
        if (route?.kind !== 'fetch') return;
        // The host's page cannot hand its bearer to a plain link: the file comes through the HTTP client.
        e.preventDefault();
        void downloadMedia(url, filename);
      }}
    >
      {children}
    </a>
  );
}
