#!/usr/bin/env python3
"""Writes the PNG test images (and a skin archive holding some of them) with zlib alone."""
import os
import shutil
import struct
import sys
import zipfile
import zlib


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a); written as 8-bit RGBA."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)
    return data


def grid(x, y):
    # Every pixel of a 40 x 40 image tells where it came from.
    return (x * 6, y * 6, 100, 255)


# Frames of a state strip, each its own colour; the nine-slice frames have a ring of another.
STRIP_COLOURS = [(200, 30, 30), (30, 160, 40), (40, 60, 210), (230, 200, 20)]
RING_COLOURS = [(120, 0, 120), (0, 120, 120), (250, 130, 0)]
CENTRE_COLOURS = [(90, 90, 90), (250, 250, 250), (20, 20, 20)]


def scale_strips(out):
    """Strips of 4 frames of 10 x 8 and of 3 nine-slice frames of 12 x 12 with a 3-pixel ring,
    plain and (for the twin_ names) drawn again at factor 2; refused@2x.png has a sound header
    and data that end early."""
    def strip(k):
        return lambda x, y: STRIP_COLOURS[x // (10 * k)] + (255,)

    def nine(k):
        def pixel(x, y):
            frame, fx = divmod(x, 12 * k)
            ring = 3 * k
            inside = ring <= fx < 12 * k - ring and ring <= y < 12 * k - ring
            return (CENTRE_COLOURS if inside else RING_COLOURS)[frame] + (255,)
        return pixel

    png(os.path.join(out, "strip.png"), 40, 8, strip(1))
    png(os.path.join(out, "twin_strip.png"), 40, 8, strip(1))
    png(os.path.join(out, "twin_strip@2x.png"), 80, 16, strip(2))
    png(os.path.join(out, "nine.png"), 36, 12, nine(1))
    png(os.path.join(out, "twin_nine.png"), 36, 12, nine(1))
    png(os.path.join(out, "twin_nine@2x.png"), 72, 24, nine(2))
    png(os.path.join(out, "refused.png"), 40, 8, strip(1))
    fine_strips(out)
    whole = png(os.path.join(out, "refused@2x.png"), 80, 16, strip(2))
    idat = whole.index(b"IDAT") - 4
    length = struct.unpack(">I", whole[idat:idat + 4])[0]
    data = whole[idat + 8:idat + 8 + length][:length // 2]
    cut = whole[:idat] + struct.pack(">I", len(data)) + b"IDAT" + data
    cut += struct.pack(">I", zlib.crc32(b"IDAT" + data) & 0xFFFFFFFF)
    cut += struct.pack(">I", 0) + b"IEND" + struct.pack(">I", zlib.crc32(b"IEND") & 0xFFFFFFFF)
    with open(os.path.join(out, "refused@2x.png"), "wb") as f:
        f.write(cut)


def half_up(value):
    """Rounded as the framework rounds a scaled length: halves away from zero."""
    return int(value + 0.5)


def fine_strips(out):
    """A strip of 4 frames of 3 x 4, plain and drawn again at the factors 1.25, 1.5 and 2.25, each
    frame from its scaled left edge to its scaled right edge: at these factors a frame's scaled
    width is not the distance between its scaled edges."""
    png(os.path.join(out, "fine_strip.png"), 12, 4, lambda x, y: STRIP_COLOURS[x // 3] + (255,))
    for factor, suffix in ((1.25, "@1.25x"), (1.5, "@1.5x"), (2.25, "@2.25x")):
        edges = [half_up(3 * i * factor) for i in range(5)]

        def pixel(x, y, edges=edges):
            frame = max(i for i in range(4) if edges[i] <= x)
            return STRIP_COLOURS[frame] + (255,)
        png(os.path.join(out, "fine_strip" + suffix + ".png"), edges[4], half_up(4 * factor), pixel)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "half.png"), 2, 1, lambda x, y: (200, 100, 50, 128) if x == 0 else (10, 20, 30, 255))
    png(os.path.join(out, "magenta.png"), 2, 2,
        lambda x, y: (255, 0, 255, 255) if (x + y) % 2 == 0 else (0, 128, 0, 255))
    png(os.path.join(out, "opaque.png"), 2, 2, lambda x, y: (1, 2, 3, 255))
    grid_png = png(os.path.join(out, "grid.png"), 40, 40, grid)
    png(os.path.join(out, "grid_half.png"), 40, 40, lambda x, y: (x * 6, y * 6, 100, 128))
    png(os.path.join(out, "tile.png"), 4, 3, lambda x, y: (x * 60, y * 80, 7, 255))
    # A page background, opaque but for its corners (translucent, then clear), and a window frame
    # with rounded corners to lie under it.
    def rounded(x, y):
        d = min(x, 39 - x) + min(y, 29 - y)
        return (x * 6, y * 8, 200, 255 if d >= 3 else 120 if d == 2 else 0)
    png(os.path.join(out, "rounded.png"), 40, 30, rounded)
    png(os.path.join(out, "frame.png"), 20, 20,
        lambda x, y: (250, x * 12, y * 12, 255 if min(x, 19 - x) + min(y, 19 - y) >= 4 else 60))
    # The same names with other pixels, for a reload: the page translucent throughout.
    os.makedirs(os.path.join(out, "reloaded"), exist_ok=True)
    png(os.path.join(out, "reloaded", "rounded.png"), 40, 30, lambda x, y: (x * 6, y * 8, 200, 128))
    shutil.copy(os.path.join(out, "frame.png"), os.path.join(out, "reloaded", "frame.png"))
    # DPI variants of btn.png: 2x and 1.5x exist, 1.75x and 1.25x do not.
    png(os.path.join(out, "btn.png"), 4, 4, lambda x, y: (255, 0, 0, 255))
    png(os.path.join(out, "btn@1.5x.png"), 6, 6, lambda x, y: (0, 255, 0, 255))
    png(os.path.join(out, "btn@2x.png"), 8, 8, lambda x, y: (0, 0, 255, 255))
    png(os.path.join(out, "only.png"), 4, 4, lambda x, y: (9, 9, 9, 255))
    png(os.path.join(out, "only@1.25x.png"), 5, 5, lambda x, y: (8, 8, 8, 255))
    with open(os.path.join(out, "broken.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\nnot really")
    open(os.path.join(out, "empty.png"), "wb").close()
    scale_strips(out)
    # Twins held only by the archive (plain, 1.25 and 2), and red pictures of their names and of
    # the twins it lacks, for a working folder that must never be read.
    os.makedirs(os.path.join(out, "zipped"), exist_ok=True)
    zipped = {name: png(os.path.join(out, "zipped", name), side, side, lambda x, y, c=colour: c + (255,))
              for name, side, colour in (("pic.png", 4, (0, 0, 200)), ("pic@1.25x.png", 5, (0, 200, 0)),
                                         ("pic@2x.png", 8, (200, 200, 0)))}
    os.makedirs(os.path.join(out, "planted", "twin"), exist_ok=True)
    for name in ("pic.png", "pic@1.15x.png", "pic@1.25x.png", "pic@2.5x.png", "pic@2x.png", "stray.png",
                 "only@1.15x.png", "btn@2.5x.png"):
        png(os.path.join(out, "planted", "twin", name), 10, 10, lambda x, y: (255, 0, 0, 255))
        png(os.path.join(out, "planted", name), 10, 10, lambda x, y: (255, 0, 0, 255))

    with zipfile.ZipFile(os.path.join(out, "skin.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("img/sub/grid.png", grid_png)
        for name, data in zipped.items():
            z.writestr("twin/" + name, data)
        z.write(os.path.join(out, "half.png"), "half.png")
        z.writestr("zero.png", b"")
    # An archive whose central directory claims an item far larger than any image.
    with open(os.path.join(out, "skin.zip"), "rb") as f:
        blob = bytearray(f.read())
    with zipfile.ZipFile(os.path.join(out, "huge.zip"), "w", zipfile.ZIP_STORED) as z:
        z.writestr("big.png", b"x" * 16)
    with open(os.path.join(out, "huge.zip"), "rb") as f:
        blob = bytearray(f.read())
    cd = blob.rfind(b"PK\x01\x02")
    struct.pack_into("<I", blob, cd + 24, 0x7FFFFFF0)
    with open(os.path.join(out, "huge.zip"), "wb") as f:
        f.write(blob)


if __name__ == "__main__":
    main()
