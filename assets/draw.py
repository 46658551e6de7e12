#!/usr/bin/env python3
"""Draws Vantle's artwork: assets/block.png and assets/plonket.png.

The pictures live below as ASCII pixel art, one character per pixel, with a
palette that maps each character to a colour. Edit the art by hand, then run
`python3 assets/draw.py` to rewrite both PNGs next to this script. The script
checks the art before it writes anything and stops with a message naming the
row and column of the first fault.
"""

import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# The block: one 32 x 32 playfield cell of brickwork. Courses are 8 rows (7 of
# brick, 1 of mortar) in running bond, and the joints sit so that blocks placed
# side by side or stacked continue the same wall.
# ---------------------------------------------------------------------------

BLOCK_SIZE = 32

BLOCK_PALETTE = {
    "m": (92, 70, 62),    # mortar
    "h": (226, 128, 92),  # lit top and left edge of a brick
    "b": (184, 78, 52),   # brick face
    "d": (160, 64, 44),   # grain in the brick face
    "s": (122, 44, 32),   # shaded bottom and right edge of a brick
}

BLOCK = """
hhhhhhhhhhhhhhbmhhhhhhhhhhhhhhbm
hbbbbbbbbbbbbdsmhbbbbbbbbddbbbsm
hbbbbbbbbbbbbbsmhbbbdbbbbbbbbbsm
hbbbbbdbbbbbbbsmhbbbbbbbbbbbbbsm
hbbbbdbbbbbbbbsmhbbbbbbbbbbbbbsm
hbbddbbbbbbbbbsmhbbbbbbbbbbbbbsm
bssssssssssssssmbssssssssssssssm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
hhhhhhbmhhhhhhhhhhhhhhbmhhhhhhhh
bbbbbbsmhbbbbbdbbbbbbbsmhdbdbbbb
bbbbbbsmhbbbbbbbbbbbbbsmhbdbbbbb
bbbbbbsmhbbbbbbbbbbbbbsmhbbbbbbb
bbbbbbsmhbbbbbbbbbbbbbsmhbbbbbbb
bbbdbbsmhbbbbbbbbbbdbbsmhbbbbbbb
sssssssmbssssssssssssssmbsssssss
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
hhhhhhhhhhhhhhbmhhhhhhhhhhhhhhbm
hbbbbbbbbbbdbbsmhbbbbbbbbbbbbbsm
hbbbbbbbbbbbbbsmhbbbbbbbbbbbbbsm
hbbbbbbbbbbbdbsmhbbbbbbbbbbdbdsm
hbbbbbbbbbbbbdsmhbbbbbbbbbbbbbsm
hbbddbdbbbbbbbsmhbbbbbbbbbbbbdsm
bssssssssssssssmbssssssssssssssm
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
hhhhhhbmhhhhhhhhhhhhhhbmhhhhhhhh
bbbbdbsmhbbbbbbbbbbbbbsmhbbbbbbb
bbbbbbsmhbbdbbbbbbbdbdsmhbdbbbbb
bbbbbbsmhbbbbbbbbbbbbbsmhbbbdbbd
bbbbbbsmhbbbbbbbbbbbbbsmhbbbbbbb
bbbbbdsmhbbbbbbbbbbdbbsmhbbbbbbb
sssssssmbssssssssssssssmbsssssss
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm
"""

# ---------------------------------------------------------------------------
# The plonket: three frames of 33 x 38, drawn facing right. Frames 0 and 1 are
# the walk (feet apart, then one foot lifted with the body bobbing up); frame 2
# is the blink. '.' is transparent: the mask is built from it, so the sprite's
# mask always matches its image. The game draws the box at a cell's top-left
# corner, so the feet stand on row 31 and rows 32 to 37 stay empty.
# ---------------------------------------------------------------------------

FRAME_WIDTH = 33
FRAME_HEIGHT = 38
FRAME_COUNT = 3
FLOOR_ROW = 31  # the last row of the cell the plonket stands in

TRANSPARENT = "."

PLONKET_PALETTE = {
    "K": (34, 26, 56),     # outline, pupils, mouth
    "G": (84, 178, 88),    # body
    "L": (178, 234, 150),  # shine on the body
    "W": (255, 255, 255),  # whites of the eyes
    "O": (244, 158, 46),   # feet
}

PLONKET_FRAMES = [
    # Frame 0: walking, feet apart.
    """
.................................
.................................
.................................
................KKKK.............
...............KGGGKK............
...............KGKK..............
...............KK................
............KKKGGKKKK............
..........KKGGGGGGGGGKK..........
........KLLLGGGGGGGGGGGKK........
.......KLLGGGGGGGGGGGGGGGK.......
......KLLGGGGGKKKGGGGGKKKGK......
.....KGLGGGGGKWWWKGGGKWWWKGK.....
....KGGGGGGGKWWWWWKGKWWWWWKGK....
....KGGGGGGGKWWKKWKGKWWKKWKGK....
...KGGGGGGGGKWWKKWKGKWWKKWKGGK...
...KGGGGGGGGKWWKKWKGKWWKKWKGGK...
...KGGGGGGGGGKWWWKGGGKWWWKGGGK...
..KGGGGGGGGGGGKKKGGGGGKKKGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGKGGGKGGGGGGK..
..KGGGGGGGGGGGGGGGGGKKKGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
....KKGGGGGGGGGGGGGGGGGGGGGKK....
.....KKKKKKKKKKKKKKKKKKKKKK......
....KOOOOOOKK......KOOOOOOKK.....
....KOOOOOOOK......KOOOOOOOK.....
....KOOOOOOOK......KOOOOOOOK.....
.....KKKKKKK........KKKKKKK......
.................................
.................................
.................................
.................................
.................................
.................................
""",
    # Frame 1: walking, back foot lifted, body one pixel up.
    """
.................................
.................................
................KKKK.............
...............KGGGKK............
...............KGKK..............
...............KK................
............KKKGGKKKK............
..........KKGGGGGGGGGKK..........
........KLLLGGGGGGGGGGGKK........
.......KLLGGGGGGGGGGGGGGGK.......
......KLLGGGGGKKKGGGGGKKKGK......
.....KGLGGGGGKWWWKGGGKWWWKGK.....
....KGGGGGGGKWWWWWKGKWWWWWKGK....
....KGGGGGGGKWWKKWKGKWWKKWKGK....
...KGGGGGGGGKWWKKWKGKWWKKWKGGK...
...KGGGGGGGGKWWKKWKGKWWKKWKGGK...
...KGGGGGGGGGKWWWKGGGKWWWKGGGK...
..KGGGGGGGGGGGKKKGGGGGKKKGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGKGGGKGGGGGGK..
..KGGGGGGGGGGGGGGGGGKKKGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
....KKGGGGGGGGGGGGGGGGGGGGGKK....
......KKKKKKKKKKKKKKKKKKKKK......
......KOOOOOOOK..KKKKKK..........
......KOOOOOOOK.KOOOOOOKK........
.......KKKKKKK..KOOOOOOOK........
................KOOOOOOOK........
.................KKKKKKK.........
.................................
.................................
.................................
.................................
.................................
.................................
""",
    # Frame 2: blinking.
    """
.................................
.................................
.................................
................KKKK.............
...............KGGGKK............
...............KGKK..............
...............KK................
............KKKGGKKKK............
..........KKGGGGGGGGGKK..........
........KLLLGGGGGGGGGGGKK........
.......KLLGGGGGGGGGGGGGGGK.......
......KLLGGGGGGGGGGGGGGGGGG......
.....KGLGGGGGGGGGGGGGGGGGGGK.....
....KGGGGGGGGGGGGGGGGGGGGGGGK....
....KGGGGGGGGGGGGGGGGGGGGGGGK....
...KGGGGGGGGKGGGGGKGKGGGGGKGGK...
...KGGGGGGGGGKKKKKGGGKKKKKGGGK...
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGKGGGKGGGGGGK..
..KGGGGGGGGGGGGGGGGGKKKGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
..KGGGGGGGGGGGGGGGGGGGGGGGGGGGK..
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
...KGGGGGGGGGGGGGGGGGGGGGGGGGK...
....KKGGGGGGGGGGGGGGGGGGGGGKK....
.....KKKKKKKKKKKKKKKKKKKKKK......
....KOOOOOOKK......KOOOOOOKK.....
....KOOOOOOOK......KOOOOOOOK.....
....KOOOOOOOK......KOOOOOOOK.....
.....KKKKKKK........KKKKKKK......
.................................
.................................
.................................
.................................
.................................
.................................
""",
]

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class ArtFault(Exception):
    """A fault in the art or in a written picture; the message says where."""


def ParseArt(name, text, width, height, palette):
    """Turns ASCII art into rows of characters, checking its size and characters."""
    rows = text.strip("\n").split("\n")
    if len(rows) != height:
        raise ArtFault(f"{name}: {len(rows)} rows, expected {height}")
    for y, row in enumerate(rows):
        if len(row) != width:
            raise ArtFault(f"{name}, row {y}: {len(row)} columns, expected {width}")
        for x, ch in enumerate(row):
            if ch not in palette:
                raise ArtFault(f"{name}, row {y}, column {x}: '{ch}' is not in the palette")
    return rows


def DrawBlock():
    """Returns the block as rows of RGB tuples."""
    rows = ParseArt("block", BLOCK, BLOCK_SIZE, BLOCK_SIZE, BLOCK_PALETTE)
    return [[BLOCK_PALETTE[ch] for ch in row] for row in rows]


def CheckFrame(name, rows):
    """Checks that a frame stands on the floor row and leaves the rows below it empty."""
    for y in range(FLOOR_ROW + 1, FRAME_HEIGHT):
        x = next((x for x, ch in enumerate(rows[y]) if ch != TRANSPARENT), None)
        if x is not None:
            raise ArtFault(f"{name}, row {y}, column {x}: below the floor row {FLOOR_ROW}, "
                           "which must stay transparent")
    if all(ch == TRANSPARENT for ch in rows[FLOOR_ROW]):
        raise ArtFault(f"{name}: nothing on row {FLOOR_ROW}, so the plonket floats above the block below")


def DrawPlonket():
    """Returns the sprite sheet as rows of RGB tuples: images on top, masks below."""
    if len(PLONKET_FRAMES) != FRAME_COUNT:
        raise ArtFault(f"plonket: {len(PLONKET_FRAMES)} frames, expected {FRAME_COUNT}")
    if TRANSPARENT in PLONKET_PALETTE:
        raise ArtFault(f"plonket: '{TRANSPARENT}' is transparent and cannot have a colour")
    palette = dict(PLONKET_PALETTE, **{TRANSPARENT: None})
    sheet = [[None] * (FRAME_WIDTH * FRAME_COUNT) for _ in range(FRAME_HEIGHT * 2)]
    for f, text in enumerate(PLONKET_FRAMES):
        name = f"plonket frame {f}"
        rows = ParseArt(name, text, FRAME_WIDTH, FRAME_HEIGHT, palette)
        CheckFrame(name, rows)
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                see_through = ch == TRANSPARENT
                # Drawn by AND with the mask, then OR with the image: where the
                # background shows, the mask keeps it (white) and the image adds nothing (black).
                sheet[y][FRAME_WIDTH * f + x] = BLACK if see_through else palette[ch]
                sheet[FRAME_HEIGHT + y][FRAME_WIDTH * f + x] = WHITE if see_through else BLACK
    CheckMaskRule(sheet)
    return sheet


def CheckMaskRule(sheet):
    """Checks that every mask pixel is pure white or black, with black image under white."""
    for y in range(FRAME_HEIGHT):
        for x in range(FRAME_WIDTH * FRAME_COUNT):
            image, mask = sheet[y][x], sheet[FRAME_HEIGHT + y][x]
            where = f"plonket.png, column {x}, row {y}"
            if mask not in (WHITE, BLACK):
                raise ArtFault(f"{where}: mask pixel {mask} is neither white nor black")
            if mask == WHITE and image != BLACK:
                raise ArtFault(f"{where}: mask is white but the image is {image}, not black")


def PngChunk(kind, data):
    """One PNG chunk: length, type, data, CRC."""
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def EncodePng(pixels):
    """Encodes rows of RGB tuples as a 24-bit PNG (colour type 2, no interlace)."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + PngChunk(b"IHDR", header)
            + PngChunk(b"IDAT", zlib.compress(raw, 9)) + PngChunk(b"IEND", b""))


def DecodePng(data, name):
    """Decodes a PNG as written by EncodePng back to rows of RGB tuples."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ArtFault(f"{name}: not a PNG")
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    kinds = [kind for kind, _ in chunks]
    if kinds != [b"IHDR", b"IDAT", b"IEND"]:
        raise ArtFault(f"{name}: chunks {kinds}, expected IHDR, IDAT, IEND")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (depth, colour, interlace) != (8, 2, 0):
        raise ArtFault(f"{name}: bit depth {depth}, colour type {colour}, interlace {interlace}; "
                       "expected 8, 2, 0")
    raw = zlib.decompress(chunks[1][1])
    stride = 1 + 3 * width
    if len(raw) != stride * height or any(raw[y * stride] for y in range(height)):
        raise ArtFault(f"{name}: unexpected image data layout")
    return [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)]
            for y in range(height)]


def WritePng(path, pixels, width, height):
    """Writes a picture and reads it back to make sure the file holds exactly that."""
    if len(pixels) != height or any(len(row) != width for row in pixels):
        raise ArtFault(f"{path}: picture is not {width} x {height}")
    data = EncodePng(pixels)
    with open(path, "wb") as out:
        out.write(data)
    with open(path, "rb") as back:
        if DecodePng(back.read(), path) != pixels:
            raise ArtFault(f"{path}: the written file does not read back as drawn")


def main():
    """Checks the art, then writes block.png and plonket.png beside this script."""
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        block = DrawBlock()
        plonket = DrawPlonket()
        WritePng(os.path.join(here, "block.png"), block, BLOCK_SIZE, BLOCK_SIZE)
        WritePng(os.path.join(here, "plonket.png"), plonket,
                 FRAME_WIDTH * FRAME_COUNT, FRAME_HEIGHT * 2)
    except ArtFault as fault:
        sys.exit(f"draw.py: {fault}")


if __name__ == "__main__":
    main()
