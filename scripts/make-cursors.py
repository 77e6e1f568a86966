#!/usr/bin/env python3
"""Draws the program's cursor images as 32x32 XPM files in resources/cursors/.

Run by hand when a cursor changes; the XPM files are checked in."""
import math, os

N = 32
OUT = os.path.join(os.path.dirname(__file__), '..', 'resources', 'cursors')


def canvas():
    return [[' '] * N for _ in range(N)]


def put(c, x, y, v):
    if 0 <= x < N and 0 <= y < N:
        c[y][x] = v


def line(c, x0, y0, x1, y1, v, w=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dx in range(-(w // 2), w - w // 2):
            for dy in range(-(w // 2), w - w // 2):
                put(c, x + dx, y + dy, v)


def disc(c, cx, cy, r, v):
    for y in range(N):
        for x in range(N):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(c, x, y, v)


def ring(c, cx, cy, r, v, w=2):
    for y in range(N):
        for x in range(N):
            d = math.hypot(x - cx, y - cy)
            if r - w / 2 <= d <= r + w / 2:
                put(c, x, y, v)


def rect(c, x0, y0, x1, y1, v):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(c, x, y, v)


def outline(c):
    """A white halo around the black strokes keeps the cursor visible on dark screens."""
    src = [row[:] for row in c]
    for y in range(N):
        for x in range(N):
            if src[y][x] == ' ':
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < N and 0 <= yy < N and src[yy][xx] == '#':
                        c[y][x] = 'o'
                        break


def hand(closed):
    c = canvas()
    rect(c, 9, 14, 22, 24, 'o')
    top = 12 if closed else 5
    for i, fx in enumerate((9, 12, 15, 18)):
        rect(c, fx, top + (0 if i in (1, 2) else 2), fx + 2, 15, 'o')
        line(c, fx, top + (0 if i in (1, 2) else 2), fx, 15, '#')
    line(c, 21, 15, 24, 12 if not closed else 15, '#', 2)
    line(c, 9, 14, 9, 24, '#')
    line(c, 22, 14, 22, 24, '#')
    line(c, 9, 24, 22, 24, '#')
    line(c, 9, top + 2, 20, top + 2, '#') if closed else None
    return c


def magnifier(plus=False):
    c = canvas()
    disc(c, 12, 12, 8, 'o')
    ring(c, 12, 12, 8, '#')
    line(c, 18, 18, 27, 27, '#', 3)
    if plus:
        line(c, 8, 12, 16, 12, '#')
        line(c, 12, 8, 12, 16, '#')
    return c


def cross():
    c = canvas()
    line(c, 15, 2, 15, 12, '#')
    line(c, 15, 18, 15, 28, '#')
    line(c, 2, 15, 12, 15, '#')
    line(c, 18, 15, 28, 15, '#')
    put(c, 15, 15, '#')
    return c


def hourglass():
    c = canvas()
    line(c, 8, 4, 22, 4, '#', 2)
    line(c, 8, 26, 22, 26, '#', 2)
    line(c, 9, 5, 15, 15, '#')
    line(c, 21, 5, 15, 15, '#')
    line(c, 15, 15, 9, 25, '#')
    line(c, 15, 15, 21, 25, '#')
    rect(c, 12, 21, 18, 24, '#')
    return c


def pen(kind):
    c = canvas()
    line(c, 4, 27, 24, 7, '#', 3 if kind == 'pen' else 2)
    line(c, 24, 7, 27, 4, 'o', 3)
    put(c, 3, 28, '#')
    if kind == 'freehand':
        line(c, 2, 20, 6, 18, '#')
        line(c, 6, 18, 10, 22, '#')
    if kind == 'swallow':  # an eyedropper for the colour swallow tool
        disc(c, 25, 6, 3, '#')
    return c


CURSORS = {
    'CRMYOPENHAND': hand(False),
    'CRMYCLOSEHAND': hand(True),
    'CRMYMANIFIER': magnifier(False),
    'CRMYZOOM': magnifier(True),
    'CRMYCROSS': cross(),
    'CRMYHOURGLASS': hourglass(),
    'CRMYFREEHAND': pen('freehand'),
    'CRMYPEN': pen('pen'),
    'CRMYSWALLOW': pen('swallow'),
    'CRMYARROW': None,
}


def arrow():
    c = canvas()
    for y in range(0, 20):
        for x in range(0, y // 1 + 1):
            if x <= y * 0.6:
                put(c, x + 1, y + 1, '#')
    return c


def write(name, c):
    outline(c)
    ident = name.lower()
    rows = ['"%s"' % ''.join(r) for r in c]
    text = ('/* XPM */\nstatic const char *%s[] = {\n"32 32 3 1",\n"  c None",\n"# c #000000",\n"o c #FFFFFF",\n'
            % ident) + ',\n'.join(rows) + '};\n'
    with open(os.path.join(OUT, name + '.xpm'), 'w') as f:
        f.write(text)


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    CURSORS['CRMYARROW'] = arrow()
    for name, c in CURSORS.items():
        write(name, c)
