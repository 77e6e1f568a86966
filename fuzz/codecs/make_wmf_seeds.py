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
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, 32, 0)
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
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
