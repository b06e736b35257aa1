import { useCallback, useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { ChevronLeft, ChevronRight, Copy, Download, Share2, X, ZoomIn, ZoomOut } from 'lucide-react';
import './dialogs.css';
import { credentials } from '../../core/session/credentials';
import { downloadMedia, mediaRoute, serviceFileUrl, useMediaSrc } from '../../core/session/media';

const MIN_Z = 0.5;
const MAX_Z = 4;
export const clampZoom = (z: number) => Math.min(MAX_Z, Math.max(MIN_Z, z));
export const cycle = (i: number, n: number) => ((i % n) + n) % n;

/** File name for a download: the URL's last path segment, else "image". */
export function downloadName(url: string): string {
  try {
    const seg = new URL(url, window.location.href).pathname.split('/').pop();
    return seg ? decodeURIComponent(seg) : 'image';
  } catch {
    return 'image';
  }
}

interface Props {
  images: string[];
  start: number;
  onClose: () => void;
}

type Touchy = { x: number; y: number; dist: number; z: number; panX: number; panY: number; moved: boolean };

export function ImageViewer({ images, start, onClose }: Props) {
  const n = images.length;
  const [index, setIndex] = useState(() => cycle(start, Math.max(1, n)));
  const [z, setZ] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [dragging, setDragging] = useState(false);
  const drag = useRef<{ x: number; y: number; panX: number; panY: number } | null>(null);
  const touch = useRef<Touchy | null>(null);
  const lastTap = useRef(0);
  const url = images[index] ?? '';

  const go = useCallback(
    (step: number) => {
      setIndex((i) => cycle(i + step, n));
      setZ(1);
      setPan({ x: 0, y: 0 });
    },
    [n],
  );
  const zoom = (dz: number) => setZ((v) => clampZoom(v + dz));

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
      else if (e.key === 'ArrowLeft') go(-1);
      else if (e.key === 'ArrowRight') go(1);
      else if (e.key === '+' || e.key === '=') setZ((v) => clampZoom(v + 0.25));
      else if (e.key === '-') setZ((v) => clampZoom(v - 0.25));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [go, onClose]);

  const shown = useMediaSrc(url);
  const route = mediaRoute(url, credentials.bearer);
  // The address worth sharing is the service's, never the page's own scheme or a local object URL.
  const abs = serviceFileUrl(url) ?? '';
  const canCopyImage = typeof ClipboardItem !== 'undefined' && !!navigator.clipboard?.write;
  const copyImage = async () => {
    try {
      const img = new Image();
      img.crossOrigin = 'anonymous';
      img.src = shown ?? abs;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      canvas.getContext('2d')!.drawImage(img, 0, 0);
      const blob = await new Promise<Blob>((ok, ko) => canvas.toBlob((b) => (b ? ok(b) : ko(new Error('no blob'))), 'image/png'));
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
      toast.success('Image copiée');
    } catch {
      toast.error("Impossible de copier l'image");
    }
  };
  const share = () => {
    const nav = navigator as Navigator & { share?: (d: ShareData) => Promise<void> };
    if (nav.share) return void nav.share({ url: abs }).catch(() => {});
    if (!navigator.clipboard) return void toast.error('Impossible de copier le lien');
    navigator.clipboard.writeText(abs).then(
      () => toast.success("Lien de l'image copié"),
      () => toast.error('Impossible de copier le lien'),
    );
  };
  const download = () => {
    if (route?.kind === 'fetch') return void downloadMedia(url, downloadName(abs));
    const a = document.createElement('a');
    a.href = abs;
    a.download = downloadName(abs);
    a.rel = 'noopener';
    document.body.appendChild(a);
    a.click();
    a.remove();
  };

  const distance = (t: React.TouchList) => (t.length < 2 ? 0 : Math.hypot(t[0]!.clientX - t[1]!.clientX, t[0]!.clientY - t[1]!.clientY));
  const onTouchStart = (e: React.TouchEvent) => {
    const t = e.touches[0]!;
    touch.current = { x: t.clientX, y: t.clientY, dist: distance(e.touches), z, panX: pan.x, panY: pan.y, moved: false };
  };
  const onTouchMove = (e: React.TouchEvent) => {
    const s = touch.current;
    if (!s) return;
    const t = e.touches[0]!;
    if (Math.abs(t.clientX - s.x) > 10 || Math.abs(t.clientY - s.y) > 10) s.moved = true;
    if (e.touches.length >= 2 && s.dist > 0) {
      s.moved = true;
      setZ(clampZoom((s.z * distance(e.touches)) / s.dist));
    } else if (z > 1) setPan({ x: s.panX + t.clientX - s.x, y: s.panY + t.clientY - s.y });
  };
  const onTouchEnd = (e: React.TouchEvent) => {
    const s = touch.current;
    touch.current = null;
    if (!s || e.touches.length > 0) return;
    const t = e.changedTouches[0];
    if (!t) return;
    const dx = t.clientX - s.x;
    const dy = t.clientY - s.y;
    if (!s.moved) {
      const now = Date.now();
      if (now - lastTap.current < 300) {
        lastTap.current = 0;
        setZ((v) => (v === 1 ? 2 : 1));
        setPan({ x: 0, y: 0 });
      } else lastTap.current = now;
      return;
    }
    if (z > 1) return;
    if (dy > 90 && Math.abs(dy) > Math.abs(dx)) onClose();
    else if (Math.abs(dx) > 50 && Math.abs(dx) > Math.abs(dy) && n > 1) go(dx < 0 ? 1 : -1);
  };

  if (n === 0) return null;
  return (
    <div
      className="qn-viewer"
      role="dialog"
      aria-modal="true"
      aria-label="Visionneuse d'images"
      onClick={(e) => e.target === e.currentTarget && onClose()}
      onWheel={(e) => zoom(e.deltaY < 0 ? 0.25 : -0.25)}
      onMouseMove={(e) => {
        const d = drag.current;
        if (d) setPan({ x: d.panX + e.clientX - d.x, y: d.panY + e.clientY - d.y });
      }}
      onMouseUp={() => {
        drag.current = null;
        setDragging(false);
      }}
      onTouchStart={onTouchStart}
      onTouchMove={onTouchMove}
      onTouchEnd={onTouchEnd}
    >
      <div className="qn-viewer-bar">
        {n > 1 && (
          <span className="qn-viewer-count">
            {index + 1} / {n}
          </span>
        )}
        <button type="button" aria-label="Zoom avant" title="Zoom avant" onClick={() => zoom(0.25)}>
          <ZoomIn size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Zoom arrière" title="Zoom arrière" onClick={() => zoom(-0.25)}>
          <ZoomOut size={18} aria-hidden="true" />
        </button>
        {canCopyImage && (
          <button type="button" aria-label="Copier l'image" title="Copier l'image" onClick={() => void copyImage()}>
            <Copy size={18} aria-hidden="true" />
          </button>
        )}
        <button type="button" aria-label="Partager l'image" title="Partager l'image" onClick={share}>
          <Share2 size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Télécharger l'image" title="Télécharger l'image" onClick={download}>
          <Download size={18} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Fermer" title="Fermer" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      {n > 1 && (
        <>
          <button type="button" className="qn-viewer-prev" aria-label="Image précédente" onClick={() => go(-1)}>
            <ChevronLeft size={28} aria-hidden="true" />
          </button>
          <button type="button" className="qn-viewer-next" aria-label="Image suivante" onClick={() => go(1)}>
            <ChevronRight size={28} aria-hidden="true" />
          </button>
        </>
      )}
      <img
        src={shown}
        alt=""
        draggable={false}
        data-zoom={z}
        className="qn-viewer-image"
        style={{ transform: `translate(${pan.x}px, ${pan.y}px) scale(${z})`, transition: dragging ? 'none' : 'transform 0.15s' }}
        onMouseDown={(e) => {
          e.preventDefault();
          drag.current = { x: e.clientX, y: e.clientY, panX: pan.x, panY: pan.y };
          setDragging(true);
        }}
      />
    </div>
  );
}
