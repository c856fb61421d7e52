#!/usr/bin/python3
# Writes, byte by byte as each format's documentation lays it out, the files
# that make every branch of the readers run: PNG rows of each filter type at
# 8 bits and below, interlaced and not; BMP top-down, with a core header, and
# RLE8 and RLE4 with runs, literal runs of odd and even length, jumps, line
# ends and an early end of image; GIFs whose codes grow to twelve bits, one
# whose encoder clears its full table and one that keeps it; a PCX of odd width, whose lines carry a
# byte past the last pixel; text and RIFF palettes as their programs save
# them (Notepad's byte-order marks and UTF-16 among them), and ones whose
# counts disagree with their lines. For each image,
# OUT/NAME.intended.ppm holds the colours meant at each pixel, so that
# make_fixtures.sh can check a decoder that is not ours (ImageMagick) reads
# the bytes as meant before its decoding is kept as the witness.
#   write_by_hand.py FIXTURES_DIR SCRATCH_DIR
import os
import struct
import sys
import zlib

out, scratch = sys.argv[1], sys.argv[2]


def colour(i):
    # Distinct for every index 0-255: red is the index itself.
    return (i, (i * 7 + 3) % 256, 255 - (i * 13) % 256)


def pattern(w, h, colours):
    return [[(x * 3 + y * 5 + (x * y) % 7) % colours for x in range(w)] for y in range(h)]


def save(name, data, pixels=None):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    if pixels is not None:
        h, w = len(pixels), len(pixels[0])
        with open(os.path.join(scratch, name + ".intended.ppm"), "w") as f:
            f.write("P3 %d %d 255\n" % (w, h))
            for row in pixels:
                for v in row:
                    f.write("%d %d %d\n" % (v if isinstance(v, tuple) else colour(v)))


# --- PNG (ISO/IEC 15948): chunks of length, type, data, CRC --------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_row(indices, depth):
    bits = "".join(format(v, "0%db" % depth) for v in indices)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(row, above, kind):
    # Indexed pixels: the byte to the left is one byte back.
    outb = bytearray()
    for i, v in enumerate(row):
        left = row[i - 1] if i else 0
        up = above[i]
        corner = above[i - 1] if i else 0
        predict = [0, left, up, (left + up) // 2, paeth(left, up, corner)][kind]
        outb.append((v - predict) % 256)
    return bytes([kind]) + bytes(outb)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(name, w, h, depth, interlaced, colours):
    pixels = pattern(w, h, colours)
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw, rows = b"", 0
    for x0, y0, dx, dy in passes:
        sub = [[pixels[y][x] for x in range(x0, w, dx)] for y in range(y0, h, dy)]
        if not sub or not sub[0]:
            continue
        above = bytes(len(pack_row(sub[0], depth)))
        for r in sub:
            packed = pack_row(r, depth)
            raw += filtered(packed, above, rows % 5)  # every filter type in turn
            above, rows = packed, rows + 1
    header = struct.pack(">IIBBBBB", w, h, depth, 3, 0, 0, 1 if interlaced else 0)
    plte = b"".join(bytes(colour(i)) for i in range(colours))
    save(name, b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
         chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""), pixels)


png("filters-8.png", 37, 23, 8, False, 200)
png("filters-8-interlaced.png", 37, 23, 8, True, 200)
png("filters-4-interlaced.png", 37, 23, 4, True, 16)
png("filters-2.png", 37, 23, 2, False, 4)
png("filters-1-interlaced.png", 37, 23, 1, True, 2)
# So small that some of Adam7's passes hold no pixel.
png("tiny-interlaced.png", 3, 2, 8, True, 6)


# --- BMP: file header, info or core header, colour table, pixels ---------------

def bmp(name, w, h, bits, colours, pixels_bytes, pixels, top_down=False, core=False, compression=0):
    if core:
        info = struct.pack("<IHHHH", 12, w, h, 1, bits)
        table = b"".join(bytes(reversed(colour(i))) for i in range(colours))
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, compression,
                           len(pixels_bytes), 2835, 2835, colours, 0)
        table = b"".join(bytes(reversed(colour(i))) + b"\0" for i in range(colours))
    offset = 14 + len(info) + len(table)
    size = offset + len(pixels_bytes)
    save(name, b"BM" + struct.pack("<IHHI", size, 0, 0, offset) + info + table + pixels_bytes, pixels)


def stored_rows(pixels, bits, bottom_up):
    rows = list(reversed(pixels)) if bottom_up else pixels
    data = b""
    for r in rows:
        packed = pack_row(r, bits)
        data += packed + bytes(-len(packed) % 4)
    return data


p = pattern(37, 23, 200)
bmp("top-down.bmp", 37, 23, 8, 200, stored_rows(p, 8, False), p, top_down=True)
p = pattern(37, 23, 2)
bmp("core-1bit.bmp", 37, 23, 1, 2, stored_rows(p, 1, True), p, core=True)


def rle(bits, w, h):
    # Each stored line (bottom first) mixes what the encodings can say. Pixels
    # a jump passes over, and lines after the end mark, stay index 0.
    pixels = [[0] * w for _ in range(h)]
    data = bytearray()
    y = 0  # stored line, 0 = bottom
    colours = 256 if bits == 8 else 16
    while y < h:
        x, row = 0, pixels[h - 1 - y]
        k = y % 4
        if k == 0:
            # An encoded run, a literal run of odd length, one of even length.
            a, b = (y * 3 + 1) % colours, (y * 5 + 2) % colours
            data += bytes([7, a if bits == 8 else (a << 4 | b)])
            for i in range(7):
                row[x + i] = a if bits == 8 or i % 2 == 0 else b
            x += 7
            for n in (5, 6):
                vals = [(y + x + i * 3) % colours for i in range(n)]
                if bits == 8:
                    lit = bytes(vals)
                else:
                    lit = bytes((vals[i] << 4) | (vals[i + 1] if i + 1 < n else 0) for i in range(0, n, 2))
                data += bytes([0, n]) + lit + bytes(len(lit) % 2)
                row[x:x + n] = vals
                x += n
            data += b"\0\0"  # end of line
        elif k == 1:
            # A jump right and on to the next line but one.
            data += bytes([3, 9 if bits == 8 else 0x9A])
            for i in range(3):
                row[i] = 9 if bits == 8 else (9, 10)[i % 2]
            data += bytes([0, 2, 5, 2])
            x, y = 3 + 5, y + 2
            row = pixels[h - 1 - y]
            data += bytes([4, 11 if bits == 8 else 0xBB])
            row[x:x + 4] = [11] * 4
            data += b"\0\0"
        elif k == 2:
            # A literal run of three (odd, with a pad byte for RLE8; two bytes
            # and no pad for RLE4), then a full line of runs.
            vals = [(y * 2 + i) % colours for i in range(3)]
            lit = bytes(vals) if bits == 8 else bytes([(vals[0] << 4) | vals[1], vals[2] << 4])
            data += bytes([0, 3]) + lit + bytes(len(lit) % 2)
            row[0:3] = vals
            x = 3
            while x < w:
                n = min(255, w - x)
                v = (x + y) % colours
                data += bytes([n, v if bits == 8 else (v << 4 | v)])
                row[x:x + n] = [v] * n
                x += n
            data += b"\0\0"
        else:
            data += b"\0\0"  # an empty line
        y += 1
        if y >= h - 3:
            break  # the end mark before the last lines: they stay 0
    data += b"\0\1"
    # Padding after the end mark, as encoders leave it (ImageMagick reads
    # a little past the mark and calls a file without it cut short).
    return bytes(data) + bytes(2 + (-len(data) - 2) % 4), pixels


d, p = rle(8, 37, 23)
bmp("rle8.bmp", 37, 23, 8, 256, d, p, compression=1)
d, p = rle(4, 37, 23)
bmp("rle4.bmp", 37, 23, 4, 16, d, p, compression=2)


# --- GIF (89a): codes LSB first, growing a bit when the table fills their -----
# width, up to twelve; the encoder clears its table when it is full.

def lzw(indices, minimum, clear_when_full=True):
    clear, end = 1 << minimum, (1 << minimum) + 1
    bits, nbits = 0, 0
    outb = bytearray()
    clears = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            outb.append(bits & 255)
            bits >>= 8
            nbits -= 8

    def fresh():
        return {bytes([i]): i for i in range(clear)}, end + 1, minimum + 1

    table, next_code, size = fresh()
    widest = size
    emit(clear, size)
    w = bytes([indices[0]])
    for k in indices[1:]:
        wk = w + bytes([k])
        if wk in table:
            w = wk
            continue
        # A decoder adds its entries one code behind: the width a code is
        # read with follows the entries made before the code before it.
        while next_code > (1 << size) and size < 12:
            size += 1
        emit(table[w], size)
        widest = max(widest, size)
        if next_code < 4096:
            table[wk] = next_code
            next_code += 1
        elif clear_when_full:
            emit(clear, size)
            clears += 1
            table, next_code, size = fresh()
        w = bytes([k])
    while next_code > (1 << size) and size < 12:
        size += 1
    emit(table[w], size)
    next_code = min(next_code + 1, 4096)
    while next_code > (1 << size) and size < 12:
        size += 1
    emit(end, size)
    if nbits:
        outb.append(bits & 255)
    assert widest == 12 and clears >= (1 if clear_when_full else 0), (widest, clears)
    return bytes(outb)


def gif(name, w, h, clear_when_full=True):
    # Pixels no run repeats for long, so that the table fills.
    pixels = [[(x * 7 + y * 13 + (x * x * y + y * y * 3) % 251) % 256 for x in range(w)] for y in range(h)]
    flat = [v for row in pixels for v in row]
    data = lzw(flat, 8, clear_when_full)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"
    screen = struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    table = b"".join(bytes(colour(i)) for i in range(256))
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x08" + blocks
    save(name, b"GIF89a" + screen + table + image + b"\x3b", pixels)


gif("codes12.gif", 96, 96)
# An encoder that keeps a full table (no clear code) until the image ends.
gif("full-table.gif", 96, 96, clear_when_full=False)


# --- PCX (ZSoft): a 128-byte header, each line's bytes run-length coded, ------
# then 0x0C and 256 colours. A line holds an even count of bytes, so an odd
# width leaves a byte after the last pixel.

def pcx(name, w, h):
    pixels = [[(x * 5 + y * 11 + (x // 4) * 64) % 256 if x < 30 else 7 for x in range(w)] for y in range(h)]
    line_bytes = w + (w & 1)
    header = struct.pack("<BBBBHHHHHH", 0x0A, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72)
    header += bytes(48) + b"\0" + bytes([1]) + struct.pack("<HH", line_bytes, 1) + bytes(58)
    assert len(header) == 128
    data = bytearray()
    for row in pixels:
        stored = row + [0] * (line_bytes - w)
        i = 0
        while i < len(stored):
            # Runs of one value inside the line; a single value below 0xC0
            # stands for itself, any other goes as a run of one.
            n = 1
            while i + n < len(stored) and stored[i + n] == stored[i] and n < 63:
                n += 1
            if n > 1 or stored[i] >= 0xC0:
                data += bytes([0xC0 | n, stored[i]])
            else:
                data.append(stored[i])
            i += n
    table = b"\x0c" + b"".join(bytes(colour(i)) for i in range(256))
    save(name, header + bytes(data) + table, pixels)


pcx("odd-width.pcx", 37, 23)


# --- Text and RIFF palettes as their programs save them ------------------------

first20 = [colour(i * 11) for i in range(20)]
lines = ["%d %d %d" % c for c in first20]
save("jasc-fewer.pal", ("JASC-PAL\r\n0100\r\n20\r\n" + "\r\n".join(lines[:19]) + "\r\n").encode())
save("jasc-more.pal", ("JASC-PAL\r\n0100\r\n20\r\n" + "\r\n".join(lines + ["1 2 3"]) + "\r\n").encode())
save("jasc-lf.pal", ("JASC-PAL\n0100\n20\n" + "\n".join(lines) + "\n\n").encode())
save("gimp-crlf.gpl", ("GIMP Palette\r\nName: Ember, warm\r\nColumns: 16\r\n# saved by an editor\r\n\r\n" +
                       "\r\n".join("%3d %3d %3d\tEmber %d" % (c + (i,)) for i, c in enumerate(first20)) + "\r\n").encode())
# As Notepad saves a palette someone typed: UTF-8 with a byte-order mark, or
# "Unicode" (UTF-16 with its mark), CR LF.
jasc = "JASC-PAL\r\n0100\r\n20\r\n" + "\r\n".join(lines) + "\r\n"
save("jasc-utf8-mark.pal", b"\xef\xbb\xbf" + jasc.encode())
save("jasc-utf16.pal", b"\xff\xfe" + jasc.encode("utf-16-le"))
gimp = "GIMP Palette\r\nName: Glut, müde\r\n#\r\n" + "\r\n".join("%d %d %d Glut %d" % (c + (i,)) for i, c in enumerate(first20))
save("gimp-utf16-big.gpl", b"\xfe\xff" + gimp.encode("utf-16-be"))
entries = b"".join(bytes(c) + b"\0" for c in first20)
data = struct.pack("<HH", 0x300, 20) + entries
body = b"PAL " + b"JUNK" + struct.pack("<I", 3) + b"abc" + b"\0" + b"data" + struct.pack("<I", len(data)) + data
save("riff-odd-chunk.pal", b"RIFF" + struct.pack("<I", len(body)) + body)
# The pad byte left out: the chunks no longer reach the file's end evenly.
body = b"PAL " + b"JUNK" + struct.pack("<I", 3) + b"abc" + b"data" + struct.pack("<I", len(data)) + data
save("riff-no-pad.pal", b"RIFF" + struct.pack("<I", len(body)) + body)
# The colours every text and RIFF palette above holds, as raw colours.
with open(os.path.join(out, "by-hand.act"), "wb") as f:
    f.write(b"".join(bytes(c) for c in first20) + bytes(768 - 60))


# --- Files that hold no palette, or more colours than one ---------------------

# GIMP's own layout: name, columns, a comment, then each colour right-aligned
# and its name after a tab; 448 colours, as some palettes shipped with it hold.
save("many-448.gpl", ("GIMP Palette\nName: Many\nColumns: 16\n#\n" + "".join(
    "%3d %3d %3d\tIndex %d\n" % ((i * 7) % 256, (i * 13) % 256, (i * 29) % 256, i) for i in range(448))).encode())
save("jasc-300.pal", ("JASC-PAL\r\n0100\r\n300\r\n" + "".join(
    "%d %d %d\r\n" % ((i * 3) % 256, (i * 5) % 256, (i * 11) % 256) for i in range(300))).encode())
# An archive of one palette, and notes saved by Notepad: files an author's
# folder holds beside the palettes.
import io
import random
import zipfile
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo("p1.act", (2020, 1, 1, 0, 0, 0)), bytes(range(256)) * 3)
save("palettes.zip", buffer.getvalue())
save("readme.txt", ("These are my palettes.\r\nSave each one as a raw palette of 768 bytes and list it in the "
                    "definition.\r\n" * 12).encode())
# 1000 bytes of no kind at all.
random.seed(7)
save("unknown.bin", bytes(random.randrange(256) for _ in range(1000)))
