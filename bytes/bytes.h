// The one way bytes from outside are read: a file a player or an author
// handed us, a game's image, a text someone saved. A cursor over [bytes,
// bytes + size) whose position never passes the end, so what is left is
// always `size - at` without a wrap, and every read either takes whole bytes
// that are there or takes nothing and says so. Plain C++ over <cstdint>: the
// plug-in (no runtime) and the tools read through the same one.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteCursor {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t at = 0;  // never more than size

  ByteCursor() = default;
  ByteCursor(const uint8_t* b, size_t n) : bytes(b), size(n) {}

  size_t Left() const { return size - at; }
  bool AtEnd() const { return at == size; }
  bool Has(size_t n) const { return n <= size - at; }

  // The next n bytes, and the cursor past them; null (the cursor where it
  // was) when fewer are left. Zero bytes are always there.
  const uint8_t* Take(size_t n) {
    if (!Has(n)) return nullptr;
    const uint8_t* p = bytes + at;
    at += n;
    return p;
  }
  bool Skip(size_t n) { return Take(n) != nullptr; }
  // Moves to an offset from the start; false (and no move) past the end.
  bool Seek(size_t offset) {
    if (offset > size) return false;
    at = offset;
    return true;
  }
  // The next n bytes without moving; null when fewer are left.
  const uint8_t* Peek(size_t n) const { return Has(n) ? bytes + at : nullptr; }
  // n bytes at an offset from the start, wherever the cursor is; null when
  // they do not all lie inside. For headers of fixed layout.
  const uint8_t* At(size_t offset, size_t n) const {
    return offset <= size && n <= size - offset ? bytes + offset : nullptr;
  }

  bool Byte(uint8_t* out) {
    const uint8_t* p = Take(1);
    if (p) *out = p[0];
    return p != nullptr;
  }
  bool Le16(uint32_t* out) {
    const uint8_t* p = Take(2);
    if (p) *out = p[0] | uint32_t(p[1]) << 8;
    return p != nullptr;
  }
  bool Le32(uint32_t* out) {
    const uint8_t* p = Take(4);
    if (p) *out = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return p != nullptr;
  }
  bool Be32(uint32_t* out) {
    const uint8_t* p = Take(4);
    if (p) *out = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return p != nullptr;
  }
  // A number of fixed layout at an offset from the start (the cursor does
  // not move); 0 where it does not lie inside, for a header that the caller
  // has already checked is whole.
  uint32_t ByteAt(size_t offset) const {
    const uint8_t* p = At(offset, 1);
    return p ? p[0] : 0;
  }
  uint32_t Le16At(size_t offset) const {
    const uint8_t* p = At(offset, 2);
    return p ? p[0] | uint32_t(p[1]) << 8 : 0;
  }
  uint32_t Le32At(size_t offset) const {
    const uint8_t* p = At(offset, 4);
    return p ? p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
  }
  uint32_t Be32At(size_t offset) const {
    const uint8_t* p = At(offset, 4);
    return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3] : 0;
  }
  // True, and past them, when the next bytes are `text` (without its zero).
  bool Match(const char* text, size_t n) {
    const uint8_t* p = Peek(n);
    if (!p) return false;
    for (size_t i = 0; i < n; ++i) {
      if (p[i] != static_cast<uint8_t>(text[i])) return false;
    }
    at += n;
    return true;
  }
  // The next line: its bytes up to its end ("\n", "\r\n" or a lone "\r")
  // and without it, the cursor past that end; false at the end of the text.
  // The text's last line needs no end.
  bool Line(ByteCursor* line) {
    if (AtEnd()) return false;
    size_t n = 0;
    while (n < Left() && bytes[at + n] != '\n' && bytes[at + n] != '\r') ++n;
    *line = ByteCursor(bytes + at, n);
    at += n;
    uint8_t end = 0;
    if (Byte(&end) && end == '\r' && Has(1) && bytes[at] == '\n') ++at;
    return true;
  }
  // A cursor over the next n bytes (the window's own offsets start at 0),
  // this one past them; an empty cursor, this one unmoved, when fewer are
  // left: check `ok`.
  ByteCursor Window(size_t n, bool* ok) {
    const uint8_t* p = Take(n);
    *ok = p != nullptr;
    return p ? ByteCursor(p, n) : ByteCursor();
  }
};
