#!/usr/bin/env python3
# The pictures' letters beyond ASCII: every glyph of a Unifont .hex file
# (Debian's unifont package: one line a character, "XXXX:" and 32 hex digits
# for a glyph 8 pixels wide or 64 for one 16 wide, 16 rows, top row first)
# as constant tables a C++ file defines: the code points in order, where each
# glyph's rows start, and the rows.
#   letters_table.py UNIFONT_HEX OUTPUT_CPP
import sys

source, output = sys.argv[1], sys.argv[2]
glyphs = []
with open(source, encoding="ascii") as hexfile:
    for line in hexfile:
        point, _, bits = line.strip().partition(":")
        if not bits or len(bits) not in (32, 64):
            continue
        code = int(point, 16)
        if code < 0x80 or code > 0xFFFF:
            continue
        glyphs.append((code, bytes.fromhex(bits)))
glyphs.sort()
starts, rows, at = [], bytearray(), 0
for _, bits in glyphs:
    starts.append(at)
    rows += bits
    at += len(bits)
starts.append(at)
with open(output, "w", encoding="ascii", newline="\n") as out:
    out.write("// Made by cmake/letters_table.py from %s; not edited by hand.\n" % source.rsplit("/", 1)[-1])
    out.write("#include <cstdint>\n\n")
    out.write("extern const int32_t LetterCount = %d;\n" % len(glyphs))
    out.write("extern const uint16_t LetterPoints[] = {\n")
    for i in range(0, len(glyphs), 16):
        out.write("    " + ", ".join(str(code) for code, _ in glyphs[i:i + 16]) + ",\n")
    out.write("};\n")
    out.write("// Glyph k's rows are LetterRows[LetterStarts[k] .. LetterStarts[k + 1]):\n")
    out.write("// 16 bytes for a glyph 8 pixels wide, 32 (two a row) for one 16 wide.\n")
    out.write("extern const uint32_t LetterStarts[] = {\n")
    for i in range(0, len(starts), 16):
        out.write("    " + ", ".join(str(s) for s in starts[i:i + 16]) + ",\n")
    out.write("};\n")
    out.write("extern const unsigned char LetterRows[] =\n")
    for i in range(0, len(rows), 64):
        out.write('    "' + "".join("\\x%02x" % b for b in rows[i:i + 64]) + '"\n')
    out.write(";\n")
