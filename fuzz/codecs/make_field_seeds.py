#!/usr/bin/env python3
"""make_field_seeds.py DIR — hand-built seeds for the readers whose work can grow faster
than their input: each sets a field that decides how much work the reader does (tiles,
strips, layers, quality layers, resolution levels, channels, frames, screen sizes) at a
small legal value, so that the mutator only has to bend a number to reach the costly end.
DIR/<reader>/ receives them next to make_seeds.sh's."""
import os
import struct
import sys
import zlib


def j2k(width, height, tile=(0, 0), levels=5, layers=1, components=1, block=(4, 4), precincts=None,
        order=0, style_in_tile=False):
    """A JPEG 2000 code stream whose every packet is empty: a valid, mid-grey picture of
    any declared size in a few bytes per packet."""
    tw, th = tile if tile != (0, 0) else (width, height)
    siz = struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, tw, th, 0, 0, components)
    siz += b"".join(struct.pack(">BBB", 7, 1, 1) for _ in range(components))
    scod = 1 if precincts else 0
    cod = struct.pack(">BBHBBBBBB", scod, order, layers, 0, levels, block[0], block[1], 0, 1)
    if precincts:
        cod += bytes(precincts[0] | precincts[1] << 4 for _ in range(levels + 1))
    bands = 3 * levels + 1
    qcd = struct.pack(">B", 0x40) + bytes([8 << 3] + [b << 3 for _ in range(levels) for b in (9, 9, 10)])
    # The main header's style may be an ordinary one, the tile-parts' their own.
    ordinary = struct.pack(">BBHBBBBBB", 0, order, 1, 0, levels, 4, 4, 0, 1)
    tile_style = marker(0x52, cod) if style_in_tile else b""
    out = b"\xFF\x4F" + marker(0x51, siz) + marker(0x52, ordinary if style_in_tile else cod) + marker(0x5C, qcd)
    assert len(qcd) == 1 + bands
    tiles = ((width + tw - 1) // tw) * ((height + th - 1) // th)
    cells = 1 << (precincts[0] + precincts[1]) if precincts else 1
    packets = layers * (levels + 1) * components * (1 if not precincts else max(1, (tw * th) // cells))
    for t in range(tiles):
        body = tile_style + b"\xFF\x93" + bytes(packets)
        out += b"\xFF\x90" + struct.pack(">HHIBB", 10, t, 12 + len(body), 0, 1) + body
    return out + b"\xFF\xD9"


def marker(code, payload):
    return struct.pack(">BBH", 0xFF, code, len(payload) + 2) + payload


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def jp2(stream, width, height, components=1):
    ihdr = box(b"ihdr", struct.pack(">IIHBBBB", height, width, components, 7, 7, 0, 0))
    colr = box(b"colr", struct.pack(">BBBI", 1, 0, 0, 17 if components < 3 else 16))
    return (box(b"jP  ", b"\r\n\x87\n") + box(b"ftyp", b"jp2 " + struct.pack(">I", 0) + b"jp2 ")
            + box(b"jp2h", ihdr + colr) + box(b"jp2c", stream))


def psd(width, height, channels=3, mode=3, rle=True, layers=0, resources=b""):
    """An 8-bit PSD whose composite rows are each one PackBits run (or raw bytes), with
    `layers` one-pixel layers in the layer section."""
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, channels, height, width, 8, mode)
    colours = struct.pack(">I", 768) + bytes(range(256)) * 3 if mode == 2 else struct.pack(">I", 0)
    info = b""
    if layers:
        records, data = b"", b""
        for i in range(layers):
            records += struct.pack(">iiiiH", i, 0, i + 1, 1, channels)
            records += b"".join(struct.pack(">hI", c, 2 + 1) for c in range(channels))
            records += b"8BIMnorm" + struct.pack(">BBBBI", 255, 0, 1, 0, 4 + 4 + 4) + struct.pack(">II", 0, 0)
            records += struct.pack(">BBBB", 0, 0, 0, 0)
            data += b"".join(struct.pack(">H", 0) + b"\x80" for _ in range(channels))
        layer_info = struct.pack(">h", layers) + records + data
        layer_info += b"\0" * (len(layer_info) & 1)
        info = struct.pack(">I", len(layer_info)) + layer_info + struct.pack(">I", 0)
    rows = channels * height
    if rle:
        packed = b""
        for _ in range(rows):
            run, left = b"", width
            while left:
                k = min(left, 128)
                run += bytes([(257 - k) & 0xFF, 0x55]) if k > 1 else b"\x00\x55"
                left -= k
            packed += run
        per_row = len(packed) // rows
        image = struct.pack(">H", 1) + struct.pack(">H", per_row) * rows + packed
    else:
        image = struct.pack(">H", 0) + bytes(width * height * channels)
    return (head + colours + struct.pack(">I", len(resources)) + resources + struct.pack(">I", len(info))
            + info + image)


def resolution(dpi):
    return b"8BIM" + struct.pack(">HHI", 0x03ED, 0, 16) + struct.pack(">IHHIHH", dpi << 16, 1, 1, dpi << 16, 1, 1)


def gif(screen, frames, interlace=False, loop=True):
    """A GIF89a of `frames` (left, top, width, height), each all colour 1."""
    out = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0xF0, 0, 0) + b"\0\0\0\xFF\xFF\xFF"
    if loop:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for (left, top, w, h) in frames:
        out += b"\x21\xF9\x04\x05\x0A\x00\x00\x00"
        out += b"," + struct.pack("<HHHHB", left, top, w, h, 0x40 if interlace else 0)
        out += b"\x02" + lzw_ones(w * h) + b"\0"
    return out + b";"


def lzw_ones(count):
    """GIF LZW sub-blocks for `count` pixels of colour 1 at 2-bit minimum code size: a
    clear code, then literal codes of 3 bits, resetting before the table grows past them."""
    bits, value, out = 0, 0, bytearray()

    def put(code, width):
        nonlocal bits, value
        value |= code << bits
        bits += width
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    put(4, 3)
    emitted = 0
    for i in range(count):
        put(1, 3)
        emitted += 1
        if emitted == 2:  # the table would reach 8 entries and widen the codes
            put(4, 3)
            emitted = 0
    put(5, 3)
    if bits:
        out.append(value & 0xFF)
    return b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))


def tiff(width, height, rows_per_strip=None, tile=None, compression=1, pages=1, samples=1, planar=1,
         photometric=1):
    """A little-endian TIFF of `pages` directories, each with its strips (or tiles) of
    zero bytes, deflated when `compression` is 8."""
    out = bytearray(b"II*\0\0\0\0\0")
    previous_link = 4
    for _ in range(pages):
        if tile:
            across, down = (width + tile[0] - 1) // tile[0], (height + tile[1] - 1) // tile[1]
            pieces, piece_bytes = across * down, tile[0] * tile[1] * samples
        else:
            rps = rows_per_strip or height
            pieces, piece_bytes = (height + rps - 1) // rps, width * rps * samples
        if planar == 2:
            pieces *= samples
            piece_bytes //= samples
        raw = bytes(piece_bytes)
        data = zlib.compress(raw, 9) if compression == 8 else raw
        offsets = []
        for _ in range(pieces):
            offsets.append(len(out))
            out += data
        if len(out) & 1:
            out += b"\0"
        def array(values):
            at = len(out)
            out.extend(struct.pack("<%dI" % len(values), *values))
            return at
        offset_tag = 324 if tile else 273
        counts_tag = 325 if tile else 279
        tags = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, compression),
                (262, 3, 1, photometric), (277, 3, 1, samples), (284, 3, 1, planar)]
        if samples > 1:
            tags[2] = (258, 3, samples, array([8 << 16 | 8] * ((samples + 1) // 2)))
        if samples == 4:
            tags += [(338, 3, 1, 2)]
        if tile:
            tags += [(322, 4, 1, tile[0]), (323, 4, 1, tile[1])]
        else:
            tags += [(278, 4, 1, rows_per_strip or height)]
        tags += [(offset_tag, 4, pieces, offsets[0] if pieces == 1 else array(offsets)),
                 (counts_tag, 4, pieces, len(data) if pieces == 1 else array([len(data)] * pieces))]
        tags.sort()
        ifd = len(out)
        out[previous_link:previous_link + 4] = struct.pack("<I", ifd)
        out += struct.pack("<H", len(tags))
        for tag, kind, count, value in tags:
            out += struct.pack("<HHI", tag, kind, count)
            out += struct.pack("<HH", value, 0) if kind == 3 and count == 1 else struct.pack("<I", value)
        previous_link = len(out)
        out += b"\0\0\0\0"
    return bytes(out)


seeds = {
    "jp2": {
        "tiles.j2k": j2k(64, 48, tile=(16, 16), levels=2),
        "levels.j2k": j2k(96, 80, levels=6),
        "layers.j2k": j2k(32, 32, levels=3, layers=20),
        "colour.j2k": j2k(40, 30, components=3, levels=2, layers=2),
        "blocks.j2k": j2k(64, 64, levels=2, block=(0, 0)),
        "precincts.jp2": jp2(j2k(32, 32, levels=1, precincts=(3, 3)), 32, 32),
        "wide.jp2": jp2(j2k(2000, 2, levels=1), 2000, 2),
        "tile-style.j2k": j2k(32, 24, tile=(16, 12), levels=1, layers=3, precincts=(1, 1), block=(0, 0),
                              style_in_tile=True),
        "rpcl.jp2": jp2(j2k(48, 40, levels=2, layers=3, components=3, order=2), 48, 40, 3),
    },
    "psd": {
        "runs.psd": psd(300, 40),
        "channels.psd": psd(6, 4, channels=56),
        "layers.psd": psd(8, 6, channels=4, layers=12),
        "indexed.psd": psd(9, 5, channels=1, mode=2, resources=resolution(144)),
        "grey.psd": psd(7, 3, channels=2, mode=1, rle=False),
    },
    "gif": {
        "frames.gif": gif((16, 12), [(0, 0, 16, 12)] + [(i % 12, i % 9, 4, 3) for i in range(30)]),
        "screen.gif": gif((400, 300), [(100, 80, 8, 6)]),
        "runs.gif": gif((64, 64), [(0, 0, 64, 64)], interlace=True, loop=False),
    },
    "tiff": {
        "strips.tif": tiff(40, 64, rows_per_strip=1),
        "tiles.tif": tiff(64, 48, tile=(16, 16)),
        "pages.tif": tiff(8, 8, pages=24),
        "deflated.tif": tiff(600, 400, rows_per_strip=100, compression=8),
        "planes.tif": tiff(16, 8, rows_per_strip=4, samples=4, planar=2, photometric=2),
    },
}
for reader, files in seeds.items():
    folder = os.path.join(sys.argv[1], reader)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
