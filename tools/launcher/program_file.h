// A Windows program's file as the launcher reads it: the game's executable,
// palring.dll and the drop-in loader are each read once, through the cursor,
// and told apart by their headers (what kind of program, whether the file
// holds every byte its sections say it has).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes/bytes.h"
#include "tools/files/files.h"

// What a file's headers say it is.
enum class ProgramKind : int32_t {
  NotProgram,     // no Windows program's headers (a text, an archive, nothing)
  CutInHeaders,   // a Windows program's start, but the file ends inside its headers
  OtherMachine,   // a program for another processor (64-bit, ARM)
  Program32,      // a 32-bit x86 program
  Library32,      // a 32-bit x86 DLL
};

// The file, read once, and where its headers lie in it; every read of it
// goes through the cursor.
struct ProgramFile {
  ProgramFile() = default;
  ProgramFile(const ProgramFile&) = delete;  // the cursor points into `read`
  ProgramFile& operator=(const ProgramFile&) = delete;
  FileRead read;
  ByteCursor file;
  ProgramKind kind = ProgramKind::NotProgram;
  uint32_t imageBase = 0;
  uint32_t importsRva = 0;  // 0: no import table
  size_t sectionsAt = 0;
  uint32_t sectionCount = 0;
  // Where the last section's bytes end in the file: a file shorter than
  // this was cut short (a copy or a download that stopped).
  uint64_t sectionsEnd = 0;
  bool CutShort() const { return kind == ProgramKind::CutInHeaders || read.size < sectionsEnd; }
};

// Reads up to `cap` bytes of `path` and its headers; false when it could not
// be read at all (read.outcome says why).
bool ReadProgramFile(const std::wstring& path, uint64_t cap, ProgramFile* program);
// The same over bytes already in `program->read`, or over `bytes` that stay
// where they are (the fuzz run's, flush against a page it may not read;
// `read.size` still gives the file's size).
void ReadProgramHeaders(ProgramFile* program);
void ReadProgramHeaders(ByteCursor bytes, ProgramFile* program);

// The one mapping of an address of the image (an RVA) to the file: where
// `length` bytes from it lie, when one section's file data holds them all
// (a place outside every section's file data holds zeros in the game); an
// offset no file can reach is SIZE_MAX, where the cursor finds no bytes.
bool FileOffset(const ProgramFile& program, uint32_t rva, uint32_t length, size_t* offset);

// Whether `length` bytes at `rva` lie in a section's memory but wholly past
// the bytes the file holds for it: zeros in the loaded program.
bool InZeroTail(const ProgramFile& program, uint32_t rva, uint32_t length);

// Whether the program's import table names `library` (letter case aside).
bool ImportsLibrary(const ProgramFile& program, const std::string& library);
