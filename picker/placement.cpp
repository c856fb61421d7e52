// Where an opening ring goes: over its cell, from the host's grid layout or
// from the position the host last placed the cell's graphic at.
#include <cstring>

#include "host/host.h"
#include "picker/picker.h"

namespace {
float FloatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int32_t FindCellPosition(const PlacementMemory& memory, uint32_t key) {
  for (int32_t i = 0; i < memory.used; ++i) {
    if (memory.positions[i].key == key) return i;
  }
  return memory.used;
}

// 32-bit two's-complement sum, as the host's own arithmetic would give it,
// without signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
}  // namespace

int32_t TruncateToInt32(float value) {
  double wide = value;  // exact; NaN compares false below
  if (!(wide > -2147483649.0 && wide < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(wide);
}

uint32_t RememberPlacement(PlacementMemory& memory, uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                           uint32_t f6) {
  int32_t i = FindCellPosition(memory, key);
  if (i == memory.used && memory.used < CellPositionCount) ++memory.used;
  if (i < CellPositionCount) memory.positions[i] = CellPosition{key, FloatFromBits(x), FloatFromBits(y)};
  return CallHostPlacement(key, word, x, y, f5, f6);
}

void PlaceRing(const PlacementMemory& memory, PickerState& state, uint32_t cell, int32_t column, int32_t row) {
  uint32_t layout = HostWord(HostAddress::SelectLayout);
  if (!IsReadable(layout, LayoutField::PlacementSpan)) return;
  int32_t w = RecordInt(layout, LayoutField::CellWidth);
  int32_t h = RecordInt(layout, LayoutField::CellHeight);
  int32_t s = RecordInt(layout, LayoutField::Spacing);
  if (w < 3 || w > 299 || h < 3 || h > 299 || s < -49 || s > 99) return;
  int32_t ox = RecordInt(layout, LayoutField::OriginX);
  int32_t oy = RecordInt(layout, LayoutField::OriginY);

  // Column and row come from host memory and may be huge: the sums wrap as
  // 32-bit words instead of overflowing.
  state.ringX = WrapAdd(WrapAdd(WrapMul(w + s, column), ox), w / 2);
  state.ringY = WrapAdd(WrapAdd(WrapMul(h + s, row), oy), h / 2);
  state.ringSize = (w < h ? w : h) / 2;

  if (memory.used == 0) return;
  int32_t i = FindCellPosition(memory, RecordWord(cell, GridField::PlacementKey));
  if (i == memory.used) return;
  int32_t offsetX = RecordInt(layout, LayoutField::RecordedOffsetX);
  int32_t offsetY = RecordInt(layout, LayoutField::RecordedOffsetY);
  state.ringX = WrapAdd(WrapSub(TruncateToInt32(memory.positions[i].x), offsetX), w / 2);
  state.ringY = WrapAdd(WrapSub(TruncateToInt32(memory.positions[i].y), offsetY), h / 2);
}
