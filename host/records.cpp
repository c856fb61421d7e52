// The guarded lookup of host records: plain computation over IsReadable and
// the host's words, the same in every build.
#include "host/host.h"

namespace {
constexpr int ReadableMemoSize = 16;  // more regions than a pass meets; a full memo just stops noting
struct ReadableRegion {
  uint64_t start, end;
};
ReadableRegion ReadableMemo[ReadableMemoSize];
int ReadableMemoCount = -1;  // -1: no memo open
}  // namespace

void OpenReadableMemo() { ReadableMemoCount = 0; }
void CloseReadableMemo() { ReadableMemoCount = -1; }

int ReadableMemoCovers(uint64_t address, uint64_t length) {
  for (int i = 0; i < ReadableMemoCount; ++i) {
    if (address >= ReadableMemo[i].start && address + length <= ReadableMemo[i].end) return 1;
  }
  return 0;
}

void ReadableMemoNote(uint64_t regionStart, uint64_t regionEnd) {
  if (ReadableMemoCount < 0 || ReadableMemoCount == ReadableMemoSize) return;
  ReadableMemo[ReadableMemoCount++] = ReadableRegion{regionStart, regionEnd};
}

uint32_t HostCharacter(int32_t index) {
  uint32_t main = HostWord(HostAddress::MainObject);
  if (!IsReadable(main, MainField::CharacterLookupSpan)) return 0;
  int32_t count = RecordInt(main, MainField::CharacterCount);
  if (index < 0 || index >= count) return 0;
  uint32_t records = RecordWord(main, MainField::CharacterRecords);
  if (records == 0) return 0;
  // index < count <= 2^31, so the product fits 32 bits unsigned only up to a
  // point; the host's own arithmetic wraps modulo 2^32, and so does ours.
  uint32_t record = records + static_cast<uint32_t>(index) * CharacterField::Size;
  return IsReadable(record, CharacterField::Size) ? record : 0;
}
