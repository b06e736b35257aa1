import { useState } from 'react';
import { InlineMediaContent } from '../markdown';
import { ImageViewer, LinkPreviewCard, firstLink } from '../dialogs';

/** A thread message, post or reply: inline media, the viewer for its images, and the first link's preview. */
export function SideContent({ content, linkPreview }: { content: string; linkPreview: boolean }) {
  const [viewer, setViewer] = useState<{ images: string[]; start: number } | null>(null);
  const link = linkPreview ? firstLink(content) : null;
  return (
    <div className="qn-side-content">
      <InlineMediaContent content={content} onOpenImage={(images, start) => setViewer({ images, start })} />
      {link && <LinkPreviewCard url={link} />}
      {viewer && <ImageViewer images={viewer.images} start={viewer.start} onClose={() => setViewer(null)} />}
    </div>
  );
}
