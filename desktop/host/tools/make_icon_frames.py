#!/usr/bin/env python3
"""Draws the eight animation frames (tray and favicon).

Run by hand when the artwork changes; the outputs are committed. The build derives the
window icon from the first tray frame (tools/icon_gen.cpp).
usage: make_icon_frames.py TRAY_DIR FAVICON_DIR
"""
import math
import struct
import sys
import zlib

BLURPLE = (0x58, 0x65, 0xF2)
WHITE = (0xFF, 0xFF, 0xFF)


def frame_pixels(size, frame):
    """RGBA rows: a disc with a ring and a dot orbiting by 45 degrees a frame."""
    ss = 4
    c = size / 2
    angle = -math.pi / 2 + frame * math.pi / 4
    dot = (c + math.cos(angle) * size * 0.27, c + math.sin(angle) * size * 0.27)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    px = x + (sx + 0.5) / ss
                    py = y + (sy + 0.5) / ss
                    d = math.hypot(px - c, py - c)
                    if d > size * 0.47:
                        continue
                    col = BLURPLE
                    if abs(d - size * 0.27) < size * 0.06:
                        col = WHITE
                    if math.hypot(px - dot[0], py - dot[1]) < size * 0.11:
                        col = (0xFE, 0xE7, 0x5C)
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
                    acc[3] += 255
            n = ss * ss
            a = acc[3] / n
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                k = acc[3] / 255
                row.append((round(acc[0] / k), round(acc[1] / k), round(acc[2] / k), round(a)))
        rows.append(row)
    return rows


def png(rows):
    h = len(rows)
    w = len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in r for v in px) for r in rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    tray_dir, fav_dir = sys.argv[1:3]
    for i in range(8):
        with open(f"{tray_dir}/f{i}.png", "wb") as f:
            f.write(png(frame_pixels(32, i)))
        with open(f"{fav_dir}/f{i}.png", "wb") as f:
            f.write(png(frame_pixels(64, i)))


if __name__ == "__main__":
    main()
