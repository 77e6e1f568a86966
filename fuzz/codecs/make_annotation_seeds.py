#!/usr/bin/env python3
"""make_annotation_seeds.py DIR — small PNG files carrying annotation chunks (zcAN, zcPX) for
the annotation chunk fuzz target, written from the chunk layout documented beside the reader."""
import json
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def deflate(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def png(w, h, pixels, extra):
    raw = b"".join(b"\0" + b"".join(struct.pack("BBB", *pixels[y * w + x][1:]) for x in range(w)) for y in range(h))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    out += chunk(b"IDAT", zlib.compress(raw)) + b"".join(extra) + chunk(b"IEND", b"")
    return out


def value(p):  # (a, r, g, b) -> 0xAARRGGBB
    return p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]


def seed(w, h, changed, text, tile=64):
    before = [(255, (x * 20) % 256, (y * 30) % 256, 90) for y in range(h) for x in range(w)]
    after = list(before)
    for i in changed:
        after[i] = (255, 255, 0, 0)
    checksum = zlib.crc32(b"".join(struct.pack("<I", value(p)) for p in after))
    an = struct.pack(">BIIII", 1, w, h, checksum, len(text)) + deflate(text)
    tx, ty = (w + tile - 1) // tile, (h + tile - 1) // tile
    mask = bytearray((tx * ty + 7) // 8)
    body = b""
    for j in range(ty):
        for i in range(tx):
            cells = [y * w + x for y in range(j * tile, min(h, j * tile + tile)) for x in range(i * tile, min(w, i * tile + tile))]
            if any(before[c] != after[c] for c in cells):
                mask[(j * tx + i) // 8] |= 1 << ((j * tx + i) % 8)
                body += b"".join(struct.pack("<I", value(before[c]) ^ value(after[c])) for c in cells)
    raw = bytes(mask) + body
    px = struct.pack(">BIIII", 1, w, h, tile, len(raw)) + deflate(raw)
    return png(w, h, after, [chunk(b"zcAN", an), chunk(b"zcPX", px)])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    box = {"format": "zembrite-annotations", "version": 1, "objects": [{"kind": "box", "left": 1, "top": 1, "right": 5, "bottom": 4}]}
    text = json.dumps(box).encode()
    seeds = {
        "small.png": seed(16, 12, [17, 18, 33, 34], text),
        "tiles.png": seed(70, 66, [0, 69, 70 * 65, 70 * 66 - 1], text, tile=32),
        "unchanged.png": seed(9, 9, [], b"{}"),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


main()
