// The host side of overlay rendering: from the main object's surface handles
// to validated views of the host's 16-bit bitmaps.
#include "host/host.h"
#include "overlay/overlay.h"

// Each record is tested for its full span before a field of it is read, since every address comes
// out of host memory. A result of 0 means that a step failed or the object's depth is not
// SurfaceDepth; the bitmap address itself is left for MakeSurfaceView to test.
uint32_t FindSurfaceBitmap(ReadableMemoState& memo, uint32_t surfaceSlot) {
  uint32_t main = HostWord(HostAddress::MainObject);
  if (!IsReadable(memo, main, MainField::SurfaceSpan)) return 0;
  uint32_t handle = RecordWord(main, surfaceSlot);
  uint32_t object = CallHostSurfaceLookup(handle);
  if (!IsReadable(memo, object, SurfaceField::ObjectSpan)) return 0;
  if (RecordWord(object, SurfaceField::ObjectDepth) != SurfaceDepth) return 0;
  return RecordWord(object, SurfaceField::ObjectBitmap);
}

// The view is written only after the last test, so a return of 0 leaves the caller's view as it
// was.
int MakeSurfaceView(ReadableMemoState& memo, uint32_t bitmap, SurfaceView* view) {
  if (!IsReadable(memo, bitmap, SurfaceField::BitmapSpan)) return 0;
  int32_t width = RecordInt(bitmap, SurfaceField::BitmapWidth);
  // Tested while still signed: a negative width would turn into a huge byte count in the unsigned
  // cast below.
  if (width < MinSurfaceSide || width > MaxSurfaceSide) return 0;
  int32_t height = RecordInt(bitmap, SurfaceField::BitmapHeight);
  if (height < MinSurfaceSide || height > MaxSurfaceSide) return 0;
  uint32_t driver = RecordWord(bitmap, SurfaceField::BitmapDriver);
  if (!IsReadable(memo, driver, 8) || RecordWord(driver, 0) != SurfaceDepth) return 0;
  uint32_t lines = bitmap + SurfaceField::BitmapRows;
  uint32_t rowBytes = static_cast<uint32_t>(width) * 2;
  if (!IsReadable(memo, lines, static_cast<uint32_t>(height) * 4)) return 0;
  if (!IsReadable(memo, RecordWord(lines, 0), rowBytes)) return 0;
  // Row pointers take 4 bytes each, so with height 480 the last one sits at offset 1916 of a
  // 1920-byte table.
  if (!IsReadable(memo, RecordWord(lines, 4 * static_cast<uint32_t>(height - 1)), rowBytes)) return 0;
  // The view points at the host's own row table rather than a copy, so it holds only while that
  // bitmap lives.
  view->lines = reinterpret_cast<uint16_t**>(static_cast<uintptr_t>(lines));
  view->width = width;
  view->height = height;
  view->depth = SurfaceDepth;
  return 1;
}

// A failed lookup gives bitmap 0, so the result is 0 whichever way MakeSurfaceView decides.
uint32_t GetSurfaceView(ReadableMemoState& memo, uint32_t surfaceSlot, SurfaceView* view) {
  uint32_t bitmap = FindSurfaceBitmap(memo, surfaceSlot);
  return MakeSurfaceView(memo, bitmap, view) ? bitmap : 0;
}
