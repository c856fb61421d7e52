// The plug-in's heartbeat, at the host's per-frame call.
#include "frame/frame.h"

#include "host/host.h"

namespace {
// Surface slots in the order their bitmaps are painted.
constexpr uint32_t PaintOrder[3] = {MainField::SurfaceC, MainField::SurfaceA, MainField::SurfaceB};
}  // namespace

RingPicture RingPictureOf(const PickerState& state, int32_t player) {
  RingPicture ring{};
  ring.ringX = state.ringX;
  ring.ringY = state.ringY;
  ring.ringSize = state.ringSize;
  ring.slot = state.slot;
  ring.page = state.page;
  ring.pageCount = state.library.pageCount;
  ring.selectableMask = state.availableMask & state.selectableMask;
  ring.player = player;
  SetRingColours(ring, state.library.swatchesValid ? state.library.swatches : nullptr);
  return ring;
}

void PaintOpenPickers(ReadableMemoState& memo, const PickerWorld& picker, PainterCaches& painter) {
  // The current surface only gates the pass: when it yields no view, the
  // host is not drawing this screen and nothing is painted anywhere.
  const uint32_t main = HostWord(HostAddress::MainObject);
  const uint32_t current = IsReadable(memo, main, MainField::SurfaceSpan) && RecordWord(main, MainField::SurfaceChoice) != 0
                               ? MainField::SurfaceA
                               : MainField::SurfaceC;
  SurfaceView view;
  if (GetSurfaceView(memo, current, &view) == 0) return;

  // Each open ring's picture once a frame, painted as it is into every bitmap.
  RingPicture pictures[2];
  for (int32_t player = 0; player < 2; ++player) {
    if (picker.states[player].open) pictures[player] = RingPictureOf(picker.states[player], player);
  }
  const int32_t gameWidth = static_cast<int32_t>(HostWord(HostAddress::GameWidth));
  const int32_t gameHeight = static_cast<int32_t>(HostWord(HostAddress::GameHeight));
  uint32_t painted[3];
  int paintedCount = 0;
  for (int s = 0; s < 3; ++s) {
    const uint32_t bitmap = GetSurfaceView(memo, PaintOrder[s], &view);
    if (bitmap == 0) continue;
    bool seen = false;
    for (int i = 0; i < paintedCount; ++i) seen = seen || painted[i] == bitmap;
    if (seen) continue;
    painted[paintedCount++] = bitmap;
    // The slots after this one may hold other bitmaps for the same
    // pictures: a new picture is kept from this one to be copied there.
    SetBitmapsToFollow(painter, 2 - s);
    for (int32_t player = 0; player < 2; ++player) {
      if (picker.states[player].open) PaintRing(painter, view, pictures[player], gameWidth, gameHeight);
    }
  }
  SetBitmapsToFollow(painter, 0);
}

uint32_t RunFrame(FrameState& frame, PickerWorld& picker, PainterCaches& painter) {
  const uint32_t now = PlatformTickCount();
  // The idle reset notices the host leaving the select screen. Time the
  // plug-in itself spent loading palettes for the host is not the host's
  // absence: a cold disk or a virus scanner must not close the ring it opened.
  uint32_t gap = now - frame.lastFrameTick;
  gap = gap > picker.loadTicks ? gap - picker.loadTicks : 0;
  picker.loadTicks = 0;
  if (frame.lastFrameTick != 0 && gap > IdleResetMs) ResetAllPickers(picker);
  frame.lastFrameTick = now;
  PollKeyboard(picker.keyboard);
  if (picker.states[0].open || picker.states[1].open) {
    OpenReadableMemo(frame.memo);
    PaintOpenPickers(frame.memo, picker, painter);
    CloseReadableMemo(frame.memo);
  }
  return CallHostFrame();
}
