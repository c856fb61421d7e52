// The guarded lookup of host records: plain computation over IsReadable and
// the host's words, the same in every build.
#include "host/host.h"

void OpenReadableMemo(ReadableMemoState& memo) {
  memo.open = 1;
  memo.count = 0;
}
void CloseReadableMemo(ReadableMemoState& memo) { memo.open = 0; }

int ReadableMemoCovers(const ReadableMemoState* memo, uint64_t address, uint64_t length) {
  if (memo == nullptr || !memo->open) return 0;
  for (int i = 0; i < memo->count; ++i) {
    if (address >= memo->regions[i].start && address + length <= memo->regions[i].end) return 1;
  }
  return 0;
}

void ReadableMemoNote(ReadableMemoState* memo, uint64_t regionStart, uint64_t regionEnd) {
  if (memo == nullptr || !memo->open || memo->count == ReadableMemoSize) return;
  memo->regions[memo->count++] = ReadableRegion{regionStart, regionEnd};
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
