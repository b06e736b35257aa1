import { useEffect, useState } from 'react';

export interface QrLook {
  width: number;
  margin: number;
  dark: string;
  light: string;
}

/**
 * A QR code of `text` as a data URL, drawn on the machine; the library loads with the first one shown.
 * Null while it is drawn or if drawing failed.
 */
export function useQrCode(text: string, { width, margin, dark, light }: QrLook): string | null {
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void import('qrcode')
      .then((qr) => qr.toDataURL(text, { width, margin, color: { dark, light } }))
      .then((url) => live && setSrc(url))
      .catch(() => live && setSrc(null));
    return () => {
      live = false;
    };
  }, [text, width, margin, dark, light]);
  return src;
}
