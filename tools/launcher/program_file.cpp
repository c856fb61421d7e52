/*
 * Reads a Windows program into memory, sorts it by its headers, and answers where an address of
 * the loaded image lies in the file and which libraries the program imports. The header pass must
 * run first: it records the section table's place and count, and the lookups walk that table again
 * through the same cursor. The import search in turn relies on the address mapping to find both
 * the table and each library's name. Before a header pass the section count is zero, so the
 * lookups find nothing.
 */
#include "tools/launcher/program_file.h"

#include <windows.h>

#include <cstdint>

#include "tools/words/words.h"

// True says only that the bytes were read; a text file gives true as well, and `kind` tells what
// it is.
bool ReadProgramFile(const std::wstring& path, uint64_t cap, ProgramFile* program) {
  program->read = ReadWhole(path, cap);
  if (program->read.outcome != ReadOutcome::Read) return false;
  ReadProgramHeaders(program);
  return true;
}

// The cursor points into read.bytes, so that buffer must not be changed or freed while `program`
// is in use.
void ReadProgramHeaders(ProgramFile* program) {
  ReadProgramHeaders(ByteCursor(program->read.bytes.data(), program->read.bytes.size()), program);
}

// At each step `kind` already holds the answer that fits if the file ends there, which is why
// several returns below set nothing.
void ReadProgramHeaders(ByteCursor bytes, ProgramFile* program) {
  program->kind = ProgramKind::NotProgram;
  program->sectionsEnd = 0;
  // Cleared at the start so that a ProgramFile used again, and left early this time, offers the
  // lookups no sections of the file before.
  program->sectionCount = 0;
  const ByteCursor& file = program->file = bytes;
  if (file.At(0, 2) == nullptr || file.Le16At(offsetof(IMAGE_DOS_HEADER, e_magic)) != IMAGE_DOS_SIGNATURE) return;
  // "MZ" and no more: the start of a program, or of anything else that
  // happens to begin with those letters.
  program->kind = ProgramKind::CutInHeaders;
  if (file.At(0, sizeof(IMAGE_DOS_HEADER)) == nullptr) return;
  const size_t nt = file.Le32At(offsetof(IMAGE_DOS_HEADER, e_lfanew));
  // Asks only for the signature and the machine field, 6 bytes, so that a file cut soon after them
  // can still be told as another processor's.
  if (file.At(nt, offsetof(IMAGE_NT_HEADERS32, FileHeader.Machine) + 2) == nullptr) {
    // The header lies past the end: cut short, unless the size a header
    // names is absurd for any program.
    if (nt > (64u << 20)) program->kind = ProgramKind::NotProgram;
    return;
  }
  if (file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, Signature)) != IMAGE_NT_SIGNATURE) {
    program->kind = ProgramKind::NotProgram;
    return;
  }
  if (file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.Machine)) != IMAGE_FILE_MACHINE_I386) {
    program->kind = ProgramKind::OtherMachine;
    return;
  }
  // From here the whole 32-bit header is needed; a file that ends within it stays CutInHeaders.
  if (file.At(nt, sizeof(IMAGE_NT_HEADERS32)) == nullptr) return;
  if (file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.Magic)) != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    program->kind = ProgramKind::OtherMachine;
    return;
  }
  program->imageBase = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.ImageBase));
  program->importsRva = 0;
  const uint32_t directories = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.NumberOfRvaAndSizes));
  // The import entry has index 1, so the header must count at least two directories before it may
  // be read.
  if (directories > IMAGE_DIRECTORY_ENTRY_IMPORT) {
    program->importsRva = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory) +
                                      IMAGE_DIRECTORY_ENTRY_IMPORT * sizeof(IMAGE_DATA_DIRECTORY) +
                                      offsetof(IMAGE_DATA_DIRECTORY, VirtualAddress));
  }
  program->sectionCount = file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.NumberOfSections));
  // The section table starts after the optional header's stated size, which need not equal the
  // structure's.
  program->sectionsAt = nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                        file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.SizeOfOptionalHeader));
  if (file.At(program->sectionsAt, size_t{program->sectionCount} * sizeof(IMAGE_SECTION_HEADER)) == nullptr) return;
  for (uint32_t s = 0; s < program->sectionCount; ++s) {
    const size_t header = program->sectionsAt + s * sizeof(IMAGE_SECTION_HEADER);
    const uint64_t rawSize = file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
    const uint64_t rawAt = file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
    // Keeps the furthest end, since sections need not lie in the file in table order. Ends of
    // 0x1400 and 0x1600 give 0x1600, and a file of 0x1500 bytes is then cut short. The 64-bit
    // values keep the sum from wrapping, and a section without file bytes is passed over whatever
    // its offset says.
    if (rawSize != 0 && rawAt + rawSize > program->sectionsEnd) program->sectionsEnd = rawAt + rawSize;
  }
  const bool library = (file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.Characteristics)) & IMAGE_FILE_DLL) != 0;
  program->kind = library ? ProgramKind::Library32 : ProgramKind::Program32;
}

// With a section at 0x1000 whose 0x200 bytes start at 0x400 in the file, address 0x1010 gives
// 0x410. On false `offset` is left untouched.
bool FileOffset(const ProgramFile& program, uint32_t rva, uint32_t length, size_t* offset) {
  for (uint32_t s = 0; s < program.sectionCount; ++s) {
    const size_t header = program.sectionsAt + s * sizeof(IMAGE_SECTION_HEADER);
    const uint32_t start = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, VirtualAddress));
    const uint32_t rawSize = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
    const uint32_t rawAt = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
    // The first test keeps the subtraction from wrapping, and the wide sum does the same for a
    // large length.
    if (rva < start || uint64_t{rva - start} + length > rawSize) continue;
    // Summed wide: a section placed near 4 GB must not wrap round to the
    // file's first bytes; past what any file holds, it is read as no bytes.
    const uint64_t at = uint64_t{rawAt} + (rva - start);
    *offset = at > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(at);
    return true;
  }
  return false;
}

bool InZeroTail(const ProgramFile& program, uint32_t rva, uint32_t length) {
  for (uint32_t s = 0; s < program.sectionCount; ++s) {
    const size_t header = program.sectionsAt + s * sizeof(IMAGE_SECTION_HEADER);
    const uint32_t start = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, VirtualAddress));
    const uint32_t inMemory = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, Misc.VirtualSize));
    const uint32_t rawSize = program.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
    if (rva < start || uint64_t{rva - start} + length > inMemory) continue;
    // Only the start needs testing. With 0x1000 bytes in the file and 0x3000 in memory, 5 bytes
    // from 0x1000 are all zeros, while 5 from 0xFFE begin in file data and give false.
    return rva - start >= rawSize;
  }
  return false;
}

bool ImportsLibrary(const ProgramFile& program, const std::string& library) {
  size_t at = 0;
  if (program.importsRva == 0 || !FileOffset(program, program.importsRva, 1, &at)) return false;
  const std::string wanted = LowerAscii(library);
  // The limit of 256 ends the walk through a damaged table that has no closing entry.
  for (int i = 0; i < 256; ++i, at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    if (program.file.At(at, sizeof(IMAGE_IMPORT_DESCRIPTOR)) == nullptr) break;
    const uint32_t nameRva = program.file.Le32At(at + offsetof(IMAGE_IMPORT_DESCRIPTOR, Name));
    if (nameRva == 0) break;
    size_t nameAt = 0;
    // A name outside the file's data costs only this entry; the ones after it are still compared.
    if (!FileOffset(program, nameRva, 1, &nameAt)) continue;
    ByteCursor name = program.file;
    // Seeks in a copy, because `program` is const and its own cursor must stay put.
    name.Seek(nameAt);
    std::string typed;
    uint8_t letter = 0;
    while (typed.size() < 63 && name.Byte(&letter) && letter != 0) typed += static_cast<char>(letter);
    if (LowerAscii(typed) == wanted) return true;
  }
  return false;
}
