import { useEffect, useRef, useState } from 'react';
import { useGatewayStore } from '../../core/gateway/gateway';
import { BOARD_BACKGROUND, BOARD_HEIGHT, BOARD_WIDTH, TOOLS, TOOL_LABELS, drawStroke, pieces, validStroke, whiteboardFileName, type Point, type Stroke, type Tool } from './whiteboardModel';

/** The shared whiteboard: strokes drawn here go to the others in the room; nothing is kept once closed. */
export function Whiteboard({ channelId, onClose }: { channelId: string; onClose: () => void }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [tool, setTool] = useState<Tool>('pen');
  const [color, setColor] = useState('#ffffff');
  const [size, setSize] = useState(3);
  const drawing = useRef<{ points: Point[]; saved: ImageData | null } | null>(null);

  const ctx = () => canvas.current?.getContext('2d') ?? null;
  const clear = () => {
    const c = ctx();
    if (!c) return;
    c.fillStyle = BOARD_BACKGROUND;
    c.fillRect(0, 0, BOARD_WIDTH, BOARD_HEIGHT);
  };

  useEffect(() => {
    clear();
    const { on } = useGatewayStore.getState();
    const offs = [
      on('WHITEBOARD_DRAW', (m) => {
        if (String(m.channel_id ?? '') !== channelId) return;
        const stroke = validStroke(m);
        const c = ctx();
        if (stroke && c) drawStroke(c, stroke);
      }),
      on('WHITEBOARD_CLEAR', (m) => {
        if (String(m.channel_id ?? '') === channelId) clear();
      }),
    ];
    const esc = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', esc);
    return () => {
      offs.forEach((off) => off());
      window.removeEventListener('keydown', esc);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [channelId, onClose]);

  const toBoard = (clientX: number, clientY: number): Point => {
    const r = canvas.current!.getBoundingClientRect();
    return { x: ((clientX - r.left) / r.width) * BOARD_WIDTH, y: ((clientY - r.top) / r.height) * BOARD_HEIGHT };
  };
  const stroke = (points: Point[]): Stroke => ({ tool, color, size, points });

  const start = (p: Point) => {
    const c = ctx();
    if (!c) return;
    const freehand = tool === 'pen' || tool === 'eraser';
    drawing.current = { points: freehand ? [p, p] : [p, p], saved: freehand ? null : c.getImageData(0, 0, BOARD_WIDTH, BOARD_HEIGHT) };
  };
  const move = (p: Point) => {
    const d = drawing.current;
    const c = ctx();
    if (!d || !c) return;
    if (d.saved) {
      d.points = [d.points[0]!, p];
      c.putImageData(d.saved, 0, 0);
      drawStroke(c, stroke(d.points));
    } else {
      const last = d.points[d.points.length - 1]!;
      d.points.push(p);
      drawStroke(c, stroke([last, p]));
    }
  };
  const end = () => {
    const d = drawing.current;
    drawing.current = null;
    const c = ctx();
    if (!d || !c) return;
    if (d.saved) {
      c.putImageData(d.saved, 0, 0);
      drawStroke(c, stroke(d.points));
    }
    for (const piece of pieces(stroke(d.points))) useGatewayStore.getState().send({ type: 'WHITEBOARD_DRAW', channel_id: channelId, ...piece });
  };

  const download = () => {
    const url = canvas.current?.toDataURL('image/png');
    if (!url) return;
    const a = document.createElement('a');
    a.href = url;
    a.download = whiteboardFileName(channelId, Date.now());
    a.click();
  };

  return (
    <div className="qn-whiteboard" role="dialog" aria-modal="true" aria-label="Tableau blanc">
      <div className="qn-whiteboard-tools" role="toolbar" aria-label="Outils du tableau">
        {TOOLS.map((t) => (
          <button key={t} type="button" aria-pressed={tool === t} onClick={() => setTool(t)}>
            {TOOL_LABELS[t]}
          </button>
        ))}
        <input type="color" aria-label="Couleur du trait" value={color} onChange={(e) => setColor(e.target.value)} />
        <input type="range" aria-label="Épaisseur du trait" min={1} max={20} value={size} onChange={(e) => setSize(Number(e.target.value))} />
        <button
          type="button"
          onClick={() => {
            clear();
            useGatewayStore.getState().send({ type: 'WHITEBOARD_CLEAR', channel_id: channelId });
          }}
        >
          Effacer le tableau
        </button>
        <button type="button" onClick={download}>
          Télécharger le tableau
        </button>
        <button type="button" onClick={onClose}>
          Fermer
        </button>
      </div>
      <canvas
        ref={canvas}
        width={BOARD_WIDTH}
        height={BOARD_HEIGHT}
        aria-label="Surface de dessin"
        onMouseDown={(e) => start(toBoard(e.clientX, e.clientY))}
        onMouseMove={(e) => move(toBoard(e.clientX, e.clientY))}
        onMouseUp={end}
        onMouseLeave={() => drawing.current && end()}
        onTouchStart={(e) => e.touches[0] && start(toBoard(e.touches[0].clientX, e.touches[0].clientY))}
        onTouchMove={(e) => e.touches[0] && move(toBoard(e.touches[0].clientX, e.touches[0].clientY))}
        onTouchEnd={end}
      />
    </div>
  );
}
