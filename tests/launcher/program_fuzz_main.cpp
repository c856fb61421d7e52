// The launcher's reading of a game's executable, fed hostile files: the
// generator mutates a small program written here byte by byte (and, when a
// path is given, a real one) field by field, cuts and pads them, places
// each flush against a page it may not read, and checks every verdict
// against the PE/COFF layout as the format's documentation gives it
// (offsets written here, none from the system's headers):
//  - a verdict for every file, the kind and the sections' end the layout
//    gives, every address mapped into the file where the layout maps it;
//  - a program cut short reads as cut (or, past its headers, as itself,
//    cut short); padded, as itself.
//   program_fuzz [inputs] [seed] [program.exe]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/launcher/program_file.h"

namespace {

uint64_t state = 1;
uint64_t Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
uint32_t Below(uint64_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
  return v;
}
void Put(std::vector<uint8_t>* b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n && at + size_t(i) < b->size(); ++i) (*b)[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 32-bit program of three sections, the second with more bytes in memory
// than in the file, and an import table that names WINMM.dll.
std::vector<uint8_t> SmallProgram() {
  std::vector<uint8_t> b(0x400 + 0x200 * 3, 0);
  b[0] = 'M', b[1] = 'Z';
  const size_t nt = 0x80;
  Put(&b, 0x3C, nt, 4);
  Put(&b, nt, 0x00004550, 4);         // "PE\0\0"
  Put(&b, nt + 4, 0x014C, 2);         // i386
  Put(&b, nt + 6, 3, 2);              // sections
  Put(&b, nt + 20, 224, 2);           // the optional header's size
  Put(&b, nt + 22, 0x0102, 2);        // an executable for 32-bit machines
  Put(&b, nt + 24, 0x010B, 2);        // PE32
  Put(&b, nt + 24 + 28, 0x400000, 4); // image base
  Put(&b, nt + 24 + 92, 16, 4);       // data directories
  Put(&b, nt + 24 + 104, 0x3000, 4);  // the import table's address
  Put(&b, nt + 24 + 108, 40, 4);
  const size_t table = nt + 24 + 224;
  const uint32_t layout[3][4] = {{0x1000, 0x200, 0x200, 0x400}, {0x2000, 0x1000, 0x200, 0x600}, {0x3000, 0x200, 0x200, 0x800}};
  for (int s = 0; s < 3; ++s) {
    const size_t h = table + size_t(s) * 40;
    std::memcpy(&b[h], s == 0 ? ".text" : s == 1 ? ".data" : ".idata", s == 2 ? 6 : 5);
    Put(&b, h + 8, layout[s][1], 4);   // size in memory
    Put(&b, h + 12, layout[s][0], 4);  // address
    Put(&b, h + 16, layout[s][2], 4);  // size in the file
    Put(&b, h + 20, layout[s][3], 4);  // where in the file
  }
  // One import descriptor (its name at 0x3100), then the zero one.
  Put(&b, 0x800 + 12, 0x3100, 4);
  std::memcpy(&b[0x800 + 0x100], "WINMM.dll", 9);
  return b;
}

// The layout's verdict, from the format's documentation.
struct Layout {
  ProgramKind kind = ProgramKind::NotProgram;
  uint64_t sectionsEnd = 0;
  uint32_t sections = 0;
  size_t table = 0;
};
Layout Witness(const std::vector<uint8_t>& b) {
  Layout w;
  const size_t size = b.size();
  if (size < 2 || b[0] != 'M' || b[1] != 'Z') return w;
  w.kind = ProgramKind::CutInHeaders;
  if (size < 64) return w;
  const uint64_t nt = Le(b, 0x3C, 4);
  if (nt + 6 > size) {
    if (nt > (64u << 20)) w.kind = ProgramKind::NotProgram;
    return w;
  }
  if (Le(b, size_t(nt), 4) != 0x00004550) return w.kind = ProgramKind::NotProgram, w;
  if (Le(b, size_t(nt) + 4, 2) != 0x014C) return w.kind = ProgramKind::OtherMachine, w;
  if (nt + 248 > size) return w;
  if (Le(b, size_t(nt) + 24, 2) != 0x010B) return w.kind = ProgramKind::OtherMachine, w;
  const uint32_t count = Le(b, size_t(nt) + 6, 2);
  const uint64_t table = nt + 24 + Le(b, size_t(nt) + 20, 2);
  if (table + uint64_t(count) * 40 > size) return w;
  w.sections = count, w.table = size_t(table);
  for (uint32_t s = 0; s < count; ++s) {
    const uint64_t raw = Le(b, size_t(table) + s * 40 + 16, 4), at = Le(b, size_t(table) + s * 40 + 20, 4);
    if (raw != 0) w.sectionsEnd = std::max(w.sectionsEnd, at + raw);
  }
  w.kind = (Le(b, size_t(nt) + 22, 2) & 0x2000) ? ProgramKind::Library32 : ProgramKind::Program32;
  return w;
}
// Where the layout puts `length` bytes at address `rva`: the first section
// whose bytes in the file hold them all.
bool WitnessOffset(const std::vector<uint8_t>& b, const Layout& w, uint32_t rva, uint32_t length, uint64_t* offset) {
  for (uint32_t s = 0; s < w.sections; ++s) {
    const size_t h = w.table + s * 40;
    const uint64_t start = Le(b, h + 12, 4), raw = Le(b, h + 16, 4), at = Le(b, h + 20, 4);
    if (rva < start || rva - start + uint64_t(length) > raw) continue;
    *offset = at + (rva - start);
    return true;
  }
  return false;
}

// Whether the layout puts them in a section's memory past its bytes in the
// file: the first section whose memory holds them all.
bool WitnessZeroTail(const std::vector<uint8_t>& b, const Layout& w, uint32_t rva, uint32_t length) {
  for (uint32_t s = 0; s < w.sections; ++s) {
    const size_t h = w.table + s * 40;
    const uint64_t inMemory = Le(b, h + 8, 4), start = Le(b, h + 12, 4), raw = Le(b, h + 16, 4);
    if (rva < start || rva - start + uint64_t(length) > inMemory) continue;
    return rva - start >= raw;
  }
  return false;
}

// The bytes, flush against a page it may not read.
struct Guarded {
  uint8_t* end = nullptr;
  size_t room = 0;
  explicit Guarded(size_t bytes) {
    room = (bytes + 4095) / 4096 * 4096;
    auto* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, room + 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base + room, 4096, PAGE_NOACCESS, &old);
    end = base + room;
  }
  ByteCursor Place(const std::vector<uint8_t>& b) const {
    uint8_t* at = end - b.size();
    if (!b.empty()) std::memcpy(at, b.data(), b.size());
    return ByteCursor(at, b.size());
  }
};

bool Same(const ProgramFile& a, const ProgramFile& b) {
  return a.kind == b.kind && a.sectionsEnd == b.sectionsEnd && a.sectionCount == b.sectionCount &&
         (a.kind != ProgramKind::Program32 && a.kind != ProgramKind::Library32 ? true : a.imageBase == b.imageBase);
}

int failures = 0;
void Fail(const char* what, const std::vector<uint8_t>& b) {
  if (++failures <= 5) {
    std::printf("program fuzz: %s (a file of %zu bytes)\n", what, b.size());
    std::ofstream("program-fuzz-failure.bin", std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                      static_cast<std::streamsize>(b.size()));
  }
}

// One file's verdict against the layout's; true when it reads as a whole
// 32-bit program.
bool Check(const Guarded& guard, const std::vector<uint8_t>& b, ProgramFile* program) {
  program->read.size = b.size();  // the file's own size, as a read of it gives
  ReadProgramHeaders(guard.Place(b), program);
  const Layout w = Witness(b);
  if (program->kind != w.kind) Fail("another kind than the layout's", b);
  const bool whole = w.kind == ProgramKind::Program32 || w.kind == ProgramKind::Library32;
  if (!whole) return false;
  if (program->sectionsEnd != w.sectionsEnd || program->sectionCount != w.sections) Fail("another sections' end", b);
  for (int i = 0; i < 8; ++i) {
    const uint32_t rva = i < 4 ? 0x1000u * Below(5) + Below(0x1100) : static_cast<uint32_t>(Next());
    const uint32_t length = 1 + Below(16);
    size_t ours = 0;
    uint64_t theirs = 0;
    const bool found = FileOffset(*program, rva, length, &ours), witnessed = WitnessOffset(b, w, rva, length, &theirs);
    const bool reachable = theirs <= SIZE_MAX;
    if (found != witnessed || (found && (reachable ? ours != theirs : ours != SIZE_MAX)))
      Fail("an address mapped elsewhere than the layout maps it", b);
    if (InZeroTail(*program, rva, length) != WitnessZeroTail(b, w, rva, length))
      Fail("a section's zero-filled tail placed elsewhere than the layout places it", b);
  }
  ImportsLibrary(*program, "winmm.dll");  // reads only the file: the page after it says so
  return true;
}

void Mutate(std::vector<uint8_t>* b) {
  const size_t nt = Le(*b, 0x3C, 4) < b->size() ? Le(*b, 0x3C, 4) : 0x80;
  const size_t table = nt + 24 + Le(*b, nt + 20, 2);
  const size_t fields[] = {0x3C, nt, nt + 4, nt + 6, nt + 20, nt + 22, nt + 24, nt + 24 + 28, nt + 24 + 92, nt + 24 + 104,
                           table + 12, table + 16, table + 20, table + 40 + 16, table + 40 + 20, table + 80 + 16,
                           table + 80 + 20, table + 80 + 12};
  const uint32_t edges[] = {0, 1, 2, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF, uint32_t(b->size()),
                            uint32_t(b->size() - 1), uint32_t(b->size() + 1), 0x1000, 0x200, 64, 248};
  for (uint32_t n = 1 + Below(3); n > 0; --n) {
    switch (Below(5)) {
      case 0: Put(b, fields[Below(sizeof fields / sizeof fields[0])], edges[Below(sizeof edges / sizeof edges[0])], 1 + int(Below(4))); break;
      case 1: Put(b, fields[Below(sizeof fields / sizeof fields[0])], static_cast<uint32_t>(Next()), 2 + 2 * int(Below(2))); break;
      case 2: (*b)[Below(std::min<size_t>(b->size(), 1024))] ^= static_cast<uint8_t>(1u << Below(8)); break;
      case 3: b->resize(Below(b->size() + 1)); break;
      default: b->resize(b->size() + Below(600), static_cast<uint8_t>(Next())); break;
    }
    if (b->size() < 2) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000ull;
  state = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1ull) * 0x9E3779B97F4A7C15ull | 1;
  std::vector<std::vector<uint8_t>> bases = {SmallProgram()};
  if (argc > 3) {
    std::ifstream in(argv[3], std::ios::binary);
    bases.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bases.back().size() < 64) {
      std::printf("program fuzz: %s is no program to start from\n", argv[3]);
      return 2;
    }
  }
  size_t largest = 0;
  for (const auto& base : bases) largest = std::max(largest, base.size());
  const Guarded guard(largest + 8192);
  ProgramFile program, again;
  for (unsigned long long i = 0; i < count && failures == 0; ++i) {
    // The real program now and then: it is large to copy.
    std::vector<uint8_t> b = bases[bases.size() > 1 && i % 256 == 255 ? 1 : 0];
    if (i != 0) Mutate(&b);
    if (!Check(guard, b, &program)) continue;
    // Cut inside it: cut, or itself cut short once its headers are whole.
    std::vector<uint8_t> cut(b.begin(), b.begin() + long(Below(b.size())));
    Check(guard, cut, &again);
    const bool cutAsCut = again.kind == ProgramKind::CutInHeaders || (cut.size() < 2 && again.kind == ProgramKind::NotProgram);
    if (!cutAsCut && !(Same(again, program) && again.CutShort() == (cut.size() < program.sectionsEnd)))
      Fail("a program cut short reads as something else", cut);
    // Padded: itself.
    std::vector<uint8_t> padded = b;
    padded.resize(std::min(b.size() + 1 + Below(4000), largest + 8192), static_cast<uint8_t>(Next()));
    Check(guard, padded, &again);
    if (!Same(again, program)) Fail("a padded program reads as something else", padded);
  }
  std::printf("program fuzz: %llu inputs, %d disagreements\n", count, failures);
  return failures == 0 ? 0 : 1;
}
