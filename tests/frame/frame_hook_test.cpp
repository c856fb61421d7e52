// FrameHook in the test host: idle reset, keyboard, overlay pass, host call.
#include <windows.h>

#include "frame/frame.h"
#include "overlay/overlay.h"
#include "picker/picker.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

namespace {
constexpr uint16_t Bg = 0x18C3;
}

class FrameTest : public HostTest {
 protected:
  FakeBitmap bitmap;
  void SetUp() override {
    HostTest::SetUp();
    bitmap = MakeBitmap(320, 240);
    bitmap.Fill(Bg);
    AttachSurface(host, MainField::SurfaceC, 1, bitmap);
    Recorder.frameResult = 0x5151;
  }
  // Opens player `player`'s picker with a ring in the middle of the screen.
  void OpenPicker(int32_t player, int32_t x = 160, int32_t y = 120) {
    PickerState& s = Layers.picker.states[player];
    s.open = 1;
    s.ringX = x, s.ringY = y, s.ringSize = 14;
    s.library.pageCount = 1;
    s.availableMask = s.selectableMask = 0xfff;
  }
  uint32_t Frame(uint32_t now) {
    fakeinput::Now = now;
    return RunFrame(Layers.frame, Layers.picker, Layers.painter);
  }
  int Painted() {
    int n = 0;
    for (int32_t i = 0; i < bitmap.width * bitmap.height; ++i) n += bitmap.pixels[i] != Bg;
    return n;
  }
};

TEST_F(FrameTest, IdleResetAfterMoreThan700Ms) {
  struct Case {
    uint32_t previous, now;
    bool resets;
    const char* why;
  } cases[] = {
      {10000, 10700, false, "exactly 700 ms"},
      {10000, 10701, true, "701 ms"},
      {0xFFFFFF00u, 0x100, false, "across the clock's wrap: 512 ms"},
      {0xFFFFFF00u, 0x2BD, true, "across the wrap: 957 ms"},
      {0, 999999, false, "a previous tick of 0 means no previous frame"},
  };
  for (const Case& c : cases) {
    ResetState();
    Layers.frame.lastFrameTick = c.previous;
    OpenPicker(0);
    Layers.picker.taken[0] = TakenPalette{1, 1, 3, 4};
    Layers.picker.keyboard.edges = Command::Left;
    Frame(c.now);
    EXPECT_EQ(c.resets ? 0 : 1, Layers.picker.states[0].open) << c.why;
    EXPECT_EQ(c.resets ? 0 : 1, Layers.picker.taken[0].used) << c.why;
    EXPECT_EQ(c.now, Layers.frame.lastFrameTick) << c.why;
  }
}

// The select hook opens a picker and loads its palettes while the host
// waits; that time is the plug-in's own, not the host's absence.
TEST_F(FrameTest, TimeSpentLoadingPalettesIsNotAnIdleGap) {
  struct Case {
    uint32_t lastFrame, loadMs, hostMs;  // hostMs: the rest of the gap, outside the load
    bool resets;
    const char* why;
  } cases[] = {
      {10000, 800, 32, false, "an 800 ms load inside an 832 ms gap"},
      {10000, 800, 700, false, "700 ms of host absence beside the load"},
      {10000, 800, 701, true, "701 ms of host absence beside the load still resets"},
      {10000, 0, 701, true, "a load of no time changes nothing"},
      {0xFFFFFE00u, 5000, 100, false, "a long load across the clock's wrap"},
  };
  for (const Case& c : cases) {
    ResetState();
    Frame(c.lastFrame);
    Layers.picker.taken[0] = TakenPalette{1, 1, 3, 4};
    int32_t column = 2, row = 0;
    Recorder.selectResult = 3;
    fakeinput::Now = c.lastFrame + c.hostMs;
    fakeinput::StepPerRead = c.loadMs;  // the clock read after the load is loadMs later
    ASSERT_EQ(-1, SelectPalette(Layers.picker, Layers.scratch, 0x10, 0, &column, &row, 0)) << c.why;
    fakeinput::StepPerRead = 0;
    Recorder.selectResult = -1;
    ASSERT_EQ(1, Layers.picker.states[0].open) << c.why;
    Frame(c.lastFrame + c.hostMs + c.loadMs);
    EXPECT_EQ(c.resets ? 0 : 1, Layers.picker.states[0].open) << c.why;
    EXPECT_EQ(c.resets ? 0 : 1, Layers.picker.taken[0].used) << c.why;
  }
}

TEST_F(FrameTest, OnlyTheFrameAfterALoadIsShortened) {
  Frame(10000);
  int32_t column = 2, row = 0;
  Recorder.selectResult = 3;
  fakeinput::Now = 10016;
  fakeinput::StepPerRead = 800;
  ASSERT_EQ(-1, SelectPalette(Layers.picker, Layers.scratch, 0x10, 0, &column, &row, 0));
  fakeinput::StepPerRead = 0;
  Recorder.selectResult = -1;
  Frame(10832);
  ASSERT_EQ(1, Layers.picker.states[0].open) << "the load's 800 ms do not count";
  Frame(10832 + 701);
  EXPECT_EQ(0, Layers.picker.states[0].open) << "701 ms of host absence after that still resets";
}

TEST_F(FrameTest, TheFirstFrameNeverResetsAndATickOfZeroSkipsTheNextTest) {
  OpenPicker(0);
  Frame(5000000);
  EXPECT_EQ(1, Layers.picker.states[0].open) << "first call";
  Frame(0);
  EXPECT_EQ(0, Layers.picker.states[0].open) << "0 comes 4,294,962,296 ms after 5,000,000";
  OpenPicker(0);
  Frame(999999);
  EXPECT_EQ(1, Layers.picker.states[0].open) << "after a tick of 0 the gap is not tested";
}

TEST_F(FrameTest, KeysStillDownAfterAnIdleResetCountAsNew) {
  fakeinput::KeyDown['W'] = true;
  Frame(1000);
  EXPECT_EQ(Command::Up, Layers.picker.keyboard.edges);
  Layers.picker.keyboard.edges = 0;
  Frame(1016);
  EXPECT_EQ(0u, Layers.picker.keyboard.edges) << "held";
  Frame(2000);
  EXPECT_EQ(Command::Up, Layers.picker.keyboard.edges) << "the reset forgot it was held";
}

TEST_F(FrameTest, ClosedPickersMeanNoSurfaceWorkButKeyboardAndHostCall) {
  fakeinput::KeyDown[0x0D] = true;
  EXPECT_EQ(0x5151u, Frame(1000));
  EXPECT_EQ(0, Recorder.lookupCalls);
  EXPECT_EQ(Command::Confirm, Layers.picker.keyboard.edges);
  EXPECT_EQ(1, Recorder.frameCalls);
  EXPECT_EQ(0, Painted());
}

TEST_F(FrameTest, PaintsAnOpenPickerAndReturnsTheHostResult) {
  OpenPicker(0);
  EXPECT_EQ(0x5151u, Frame(1000));
  EXPECT_GT(Painted(), 3000);
  EXPECT_EQ(0xF800, bitmap.At(160, 120 + 14)) << "player 0's inner ring";
  EXPECT_EQ(1, Recorder.frameCalls);
}

TEST_F(FrameTest, TheCurrentSurfaceGatesThePass) {
  FakeBitmap a = MakeBitmap(320, 240), b = MakeBitmap(320, 240);
  a.Fill(Bg), b.Fill(Bg);
  AttachSurface(host, MainField::SurfaceA, 2, a);
  AttachSurface(host, MainField::SurfaceB, 3, b);
  OpenPicker(0);
  FakeHost::Word(host.main, MainField::SurfaceChoice) = 1;
  Recorder.lookupResultFor[2] = 0;  // the current surface (0x5cc4) yields nothing
  EXPECT_EQ(0x5151u, Frame(1000));
  EXPECT_EQ(0, Painted()) << "0x5cd0 would yield a view";
  EXPECT_EQ(1, Recorder.lookupCalls) << "only the gate was looked up";

  FakeHost::Word(host.main, MainField::SurfaceChoice) = 0;  // gate on 0x5cd0
  Frame(1016);
  EXPECT_GT(Painted(), 0);
  int paintedB = 0;
  for (int32_t i = 0; i < b.width * b.height; ++i) paintedB += b.pixels[i] != Bg;
  EXPECT_GT(paintedB, 0) << "0x5ccc painted too";
  // gate 0x5cd0, then 0x5cd0, 0x5cc4 and 0x5ccc in painting order
  EXPECT_EQ(1 + 4, Recorder.lookupCalls);
  EXPECT_EQ(1u, Recorder.lookupHandles[1]);
  EXPECT_EQ(1u, Recorder.lookupHandles[2]);
  EXPECT_EQ(2u, Recorder.lookupHandles[3]);
  EXPECT_EQ(3u, Recorder.lookupHandles[4]);
}

TEST_F(FrameTest, AnUnreadableMainObjectPaintsNothingButStillCallsTheHost) {
  OpenPicker(1);
  SetHostWord(HostAddress::MainObject, Address(GuardPage()));
  EXPECT_EQ(0x5151u, Frame(1000));
  EXPECT_EQ(0, Painted());
  EXPECT_EQ(1, Recorder.frameCalls);
}

// Three surface slots on one bitmap: it is painted once. The host's lookup
// for the second and third slot wipes the bitmap, so a second paint would
// show, and the wiped bitmap shows there was none.
TEST_F(FrameTest, OneBitmapBehindSeveralSlotsIsPaintedOnce) {
  AttachSurface(host, MainField::SurfaceA, 2, bitmap);
  AttachSurface(host, MainField::SurfaceB, 3, bitmap);
  Recorder.clearOnLookup[2] = reinterpret_cast<uint8_t*>(bitmap.pixels);
  Recorder.clearBytes[2] = 320 * 240 * 2;
  Recorder.clearOnLookup[3] = reinterpret_cast<uint8_t*>(bitmap.pixels);
  Recorder.clearBytes[3] = 320 * 240 * 2;
  OpenPicker(0);
  Frame(1000);
  int nonZero = 0;
  for (int32_t i = 0; i < 320 * 240; ++i) nonZero += bitmap.pixels[i] != 0;
  EXPECT_EQ(0, nonZero) << "painted after the 0x5cd0 lookup only";
  EXPECT_EQ(4, Recorder.lookupCalls);

  // The control: with the wipe on the first slot only, the paint survives.
  Recorder.clearOnLookup[2] = Recorder.clearOnLookup[3] = nullptr;
  Frame(1016);
  EXPECT_GT(Painted(), 3000);
}

// The readable regions learned while painting one frame are not trusted in
// the next: a bitmap the host gave up in between is asked about afresh.
TEST_F(FrameTest, ABitmapFreedBetweenFramesIsNotPaintedNextFrame) {
  OpenPicker(0);
  Frame(1000);
  ASSERT_GT(Painted(), 3000);
  DWORD old;
  VirtualProtect(bitmap.pixels, 320 * 240 * 2, PAGE_NOACCESS, &old);
  EXPECT_EQ(0x5151u, Frame(1016)) << "no fault, and the host routine still runs";
  VirtualProtect(bitmap.pixels, 320 * 240 * 2, PAGE_READWRITE, &old);
  bitmap.Fill(Bg);
  Frame(1032);
  EXPECT_GT(Painted(), 3000) << "readable again: painted again";
}

TEST_F(FrameTest, BothPlayersPaintedPlayerZeroFirst) {
  OpenPicker(0);
  OpenPicker(1);
  Frame(1000);
  EXPECT_EQ(0x001F, bitmap.At(160, 120 + 14)) << "where both rings paint, player 1's colour ends on top";
  Layers.picker.states[1].ringX = 60;
  bitmap.Fill(Bg);
  Frame(1016);
  EXPECT_EQ(0xF800, bitmap.At(160, 120 + 14));
  EXPECT_EQ(0x001F, bitmap.At(60, 120 + 14));
}

// The picture the painter is handed: the page's swatches while the load's
// are valid, the default colours otherwise; a slot selectable only when
// both available and free.
TEST_F(FrameTest, ThePictureCarriesThePagesColours) {
  PickerState& s = Layers.picker.states[1];
  for (int k = 0; k < MaxPalettes; ++k) {
    s.library.swatches[k][0] = 0x1000u + static_cast<uint32_t>(k);
    s.library.swatches[k][1] = 0x2000u + static_cast<uint32_t>(k);
  }
  s.page = 2, s.library.pageCount = 3, s.slot = 7;
  s.availableMask = 0xff0, s.selectableMask = 0x0ff;
  for (int valid = 0; valid < 2; ++valid) {
    s.library.swatchesValid = valid;
    const RingPicture ring = RingPictureOf(s, 1);
    EXPECT_EQ(0x0f0u, ring.selectableMask);
    EXPECT_EQ(7, ring.slot);
    EXPECT_EQ(1, ring.player);
    for (int j = 0; j < SlotsPerPage; ++j) {
      const uint32_t inner = valid ? 0x1000u + 24 + j : DefaultSlotColour(j);
      const uint32_t outer = valid ? 0x2000u + 24 + j : DefaultSlotColour(j);
      EXPECT_EQ(inner, ring.colours[j][0]) << "slot " << j << ", swatches valid " << valid;
      EXPECT_EQ(outer, ring.colours[j][1]) << "slot " << j << ", swatches valid " << valid;
    }
  }
}
