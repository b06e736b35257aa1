export const BOARD_WIDTH = 1920;
export const BOARD_HEIGHT = 1080;
export const BOARD_BACKGROUND = '#1e1f29';
export const MAX_PIECE_POINTS = 2000;
export const TOOLS = ['pen', 'eraser', 'line', 'rect', 'circle'] as const;
export type Tool = (typeof TOOLS)[number];
export const TOOL_LABELS: Record<Tool, string> = { pen: 'Crayon', eraser: 'Gomme', line: 'Ligne', rect: 'Rectangle', circle: 'Cercle' };

export interface Point {
  x: number;
  y: number;
}

export interface Stroke {
  tool: Tool;
  color: string;
  size: number;
  points: Point[];
}

/** A received stroke as it may be drawn, or null. */
export function validStroke(m: Record<string, unknown>): Stroke | null {
  const { tool, color, size, points } = m;
  if (typeof tool !== 'string' || !(TOOLS as readonly string[]).includes(tool)) return null;
  if (typeof color !== 'string' || !color || color.length > 64) return null;
  if (typeof size !== 'number' || !Number.isFinite(size) || size < 1 || size > 20) return null;
  if (!Array.isArray(points) || points.length === 0 || points.length > MAX_PIECE_POINTS) return null;
  const out: Point[] = [];
  for (const p of points) {
    const x = (p as Point | null)?.x;
    const y = (p as Point | null)?.y;
    if (typeof x !== 'number' || typeof y !== 'number' || !Number.isFinite(x) || !Number.isFinite(y)) return null;
    out.push({ x, y });
  }
  return { tool: tool as Tool, color, size, points: out };
}

/**
 * A long pen or eraser stroke in pieces of at most 2 000 points, each starting where the previous one ended,
 * so the polylines join up exactly.
 */
export function pieces(stroke: Stroke): Stroke[] {
  if (stroke.points.length <= MAX_PIECE_POINTS) return [stroke];
  const out: Stroke[] = [];
  for (let start = 0; start < stroke.points.length - 1; start += MAX_PIECE_POINTS - 1) {
    out.push({ ...stroke, points: stroke.points.slice(start, start + MAX_PIECE_POINTS) });
  }
  return out;
}

/** The rectangle of two corners, whichever way it was dragged. */
export function boxOf(a: Point, b: Point) {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) };
}

/** Draws a whole stroke: pen and eraser as a polyline, shapes from the first to the last point. */
export function drawStroke(ctx: CanvasRenderingContext2D, s: Stroke): void {
  const eraser = s.tool === 'eraser';
  ctx.strokeStyle = eraser ? BOARD_BACKGROUND : s.color;
  ctx.lineWidth = eraser ? s.size * 4 : s.size;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  const first = s.points[0]!;
  const last = s.points[s.points.length - 1]!;
  ctx.beginPath();
  if (s.tool === 'pen' || eraser || s.tool === 'line') {
    const pts = s.tool === 'line' ? [first, last] : s.points;
    ctx.moveTo(pts[0]!.x, pts[0]!.y);
    for (const p of pts.slice(1)) ctx.lineTo(p.x, p.y);
  } else if (s.tool === 'rect') {
    const b = boxOf(first, last);
    ctx.rect(b.x, b.y, b.w, b.h);
  } else {
    const b = boxOf(first, last);
    ctx.ellipse(b.x + b.w / 2, b.y + b.h / 2, b.w / 2, b.h / 2, 0, 0, Math.PI * 2);
  }
  ctx.stroke();
}

export const whiteboardFileName = (channelId: string, now: number) => `whiteboard-${channelId}-${now}.png`;
