#!/usr/bin/env python3
"""make_wmf_seeds.py DIR — small Windows metafiles for the metafile reader's fuzz target:
placeable and plain, with shapes, paths, text and object handling."""
import os
import struct
import sys


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(struct.pack("<h", w) for w in words)


def text_record(x, y, text):
    data = text + (b"\0" if len(text) % 2 else b"")
    words = struct.unpack("<%dh" % (len(data) // 2), data)
    return record(0x0521, len(text), *words, y, x)


def metafile(records, placeable=True, size=(200, 100), inch=96, objects=4):
    body = b"".join(records) + record(0x0000)
    words = 9 + len(body) // 2
    largest = max([32] + [struct.unpack_from("<I", r)[0] for r in records])
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, largest, 0)
    if not placeable:
        return header + body
    head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, size[0], size[1], inch, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", head):
        checksum ^= w
    return head + struct.pack("<H", checksum) + header + body


window = [record(0x020B, 0, 0), record(0x020C, 100, 200)]
pen = record(0x02FA, 0, 2, 0, 0x00FF, 0)
brush = record(0x02FC, 0, 0x7F00, 0x0000, 0)
hatch = record(0x02FC, 2, 0x00FF, 0x0000, 3)
font = record(0x02FB, -16, 0, 0, 0, 400, 0, 0, 0, *struct.unpack("<6h", b"Arial\0\0\0\0\0\0\0"))
seeds = {
    "rect.wmf": metafile(window + [pen, record(0x012D, 0), brush, record(0x012D, 1), record(0x041B, 60, 120, 20, 20)]),
    "ellipse.wmf": metafile(window + [hatch, record(0x012D, 0), record(0x0418, 90, 190, 10, 10)]),
    "poly.wmf": metafile(window + [pen, record(0x012D, 0), record(0x0324, 3, 10, 10, 190, 50, 10, 90),
                                   record(0x0325, 3, 0, 0, 100, 100, 200, 0)]),
    "lines.wmf": metafile(window + [record(0x0214, 5, 5), record(0x0213, 95, 195), record(0x0201, 0x00FF, 0),
                                    record(0x0102, 1)]),
    "text.wmf": metafile(window + [font, record(0x012D, 0), record(0x0209, 0x0000, 0x00FF),
                                   text_record(10, 40, b"Hello")]),
    "plain.wmf": metafile(window + [brush, record(0x012D, 0), record(0x041B, 80, 150, 10, 10)], placeable=False),
    "delete.wmf": metafile(window + [brush, record(0x012D, 0), record(0x01F0, 0), record(0x041B, 50, 50, 0, 0)]),
}

def dib(width, height):
    """A 24-bit BITMAPINFOHEADER with its pixels, rows padded to four bytes."""
    row = (width * 3 + 3) & ~3
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row * height, 0, 0, 0, 0)
    pixels = bytes((x * 40 + y * 7) & 0xFF for y in range(height) for x in range(row))
    return header + pixels


def raw_record(function, data):
    data += b"\0" if len(data) % 2 else b""
    return struct.pack("<IH", 3 + len(data) // 2, function) + data


bitmap = dib(4, 3)
region = struct.pack("<hhhhhhhhhhhhh", 0, 6, 0x7FFF, 1, 1, 2, 10, 10, 60, 60, 1, 10, 60)
seeds.update({
    # every record kind the player handles, each with its usual fields, for the mutator to bend
    "pens.wmf": metafile(window + [record(0x02FA, s, w, 0, 0x00FF, 0) for s, w in ((1, 1), (2, 3), (5, 0), (6, 40))]
                         + [record(0x012D, i) for i in range(4)] + [record(0x0325, 3, 0, 0, 100, 100, 200, 0)],
                         objects=4),
    "brushes.wmf": metafile(window + [record(0x02FC, 1, 0, 0, 0), record(0x02FC, 2, 0x00FF, 0, 5),
                                      raw_record(0x0142, struct.pack("<HH", 5, 0) + bitmap),
                                      record(0x012D, 2), record(0x0418, 90, 190, 10, 10)]),
    "fonts.wmf": metafile(window + [record(0x02FB, h, 0, 900, 900, 700, 0x0101, 0x0086, 0, 0,
                                           *struct.unpack("<6h", b"SimSun\0\0\0\0\0\0")) for h in (-12, 40)]
                          + [record(0x012D, 1), record(0x012E, 0x0018), record(0x0209, 0x00FF, 0x0000),
                             raw_record(0x0A32, struct.pack("<hhhH", 50, 10, 3, 0) + b"abc\0" + struct.pack("<3h", 8, 8, 8)),
                             text_record(10, 80, b"Zz")]),
    "regions.wmf": metafile(window + [raw_record(0x06FF, region), record(0x012C, 0), record(0x0416, 90, 190, 10, 10),
                                      record(0x0415, 50, 50, 20, 20), record(0x0220, 5, 5),
                                      record(0x041B, 95, 195, 5, 5)]),
    "bitmaps.wmf": metafile(window + [raw_record(0x0F43, struct.pack("<IH8h", 0x00CC0020, 0, 3, 4, 0, 0,
                                                                         40, 80, 10, 10) + bitmap),
                                      raw_record(0x0B41, struct.pack("<Ihhhhhhhh", 0x00CC0020, 3, 4, 0, 0,
                                                                     30, 60, 50, 50) + bitmap)]),
    "shapes.wmf": metafile(window + [pen, record(0x012D, 0), brush, record(0x012D, 1),
                                     record(0x0538, 2, 3, 3, 10, 10, 50, 10, 30, 40, 60, 60, 90, 60, 80, 90),
                                     record(0x0817, 50, 150, 50, 50, 90, 190, 10, 10),
                                     record(0x081A, 10, 10, 90, 190, 90, 190, 10, 10),
                                     record(0x0830, 10, 10, 90, 190, 90, 190, 10, 10),
                                     record(0x061C, 8, 8, 90, 190, 10, 10),
                                     record(0x041F, 0x00FF, 0, 5, 5), record(0x0419, 0, 0, 50, 100),
                                     record(0x061D, 0x0021, 0x00F0, 20, 20, 70, 70)]),
})
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
