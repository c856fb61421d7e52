// The chain from the main object to a validated view, against real hostile pages.
#include "overlay/overlay.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

// Checks the walk from the host's main object to a usable view of a bitmap. A slot in the main
// object holds a handle, a host lookup turns it into a surface object, and that leads to a bitmap
// record with its driver table and row table. The fixture builds one such chain that works, and
// the tests bend or break a link in it. GetSurfaceView gives the record's address, or 0 when a
// link fails, so both that value and the view are judged.
class SurfaceTest : public HostTest {
 protected:
  FakeBitmap bitmap;
  // Also called by hand in the broken-link test, which needs an unspoiled chain and fresh lookup
  // counts for each case.
  void SetUp() override {
    HostTest::SetUp();
    bitmap = MakeBitmap(320, 240);
    AttachSurface(host, MainField::SurfaceC, 1, bitmap);
  }
  // Always goes through the SurfaceC slot, the one SetUp fills with handle 1.
  uint32_t View(SurfaceView* view) { return GetSurfaceView(Layers.frame.memo, MainField::SurfaceC, view); }
};

TEST_F(SurfaceTest, AValidChainGivesTheHostsOwnRows) {
  SurfaceView view{};
  EXPECT_EQ(Address(bitmap.record), View(&view));
  EXPECT_EQ(320, view.width);
  EXPECT_EQ(240, view.height);
  EXPECT_EQ(16, view.depth);
  EXPECT_EQ(reinterpret_cast<uint16_t**>(bitmap.record + 0x40), view.lines) << "the row table itself, not a copy";
  // Row 239 is the last of 240 and starts 239 * 320 = 76480 pixels in, so the rows run top to
  // bottom without gaps.
  EXPECT_EQ(bitmap.pixels + 239 * 320, view.lines[239]);
  EXPECT_EQ(1u, Recorder.lookupHandles[0]);
}

TEST_F(SurfaceTest, SidesFrom64To4096) {
  struct Case {
    int32_t width, height;
    bool valid;
  } cases[] = {{64, 64, true}, {4096, 4096, true}, {63, 64, false}, {64, 63, false}, {4097, 64, false}, {64, 4097, false}};
  // Each limit is tried on both sides, 63 against 64 and 4096 against 4097, with the other side
  // kept valid so that one measure alone decides.
  for (const Case& c : cases) {
    FakeBitmap b = MakeBitmap(c.width, c.height);
    SurfaceView view{};
    // Starts at the bitmap record, without main object or lookup, and gives 1 or 0 where
    // GetSurfaceView gives an address.
    EXPECT_EQ(c.valid ? 1 : 0, MakeSurfaceView(Layers.frame.memo, Address(b.record), &view)) << c.width << " x " << c.height;
  }
}

TEST_F(SurfaceTest, OnlySixteenBitDepthsPass) {
  for (uint32_t depth : {8u, 15u, 24u, 32u, 0u}) {
    FakeHost::Word(bitmap.driver, 0) = depth;
    SurfaceView view{};
    EXPECT_EQ(0u, View(&view)) << "driver depth " << depth;
  }
  // The driver's depth is made good again, so the refusal below can come only from the surface
  // object's word.
  FakeHost::Word(bitmap.driver, 0) = 16;
  FakeHost::Word(bitmap.object, SurfaceField::ObjectDepth) = 32;
  SurfaceView view{};
  EXPECT_EQ(0u, View(&view)) << "surface object's own word";
}

TEST_F(SurfaceTest, EveryBrokenLinkYieldsNoView) {
  struct Case {
    const char* why;
    void (*spoil)(FakeHost&, FakeBitmap&);
    // Shows where the walk stopped: 0 if the main object was refused before its handle was used, 1
    // if a later link failed.
    int lookups;  // host lookups made before the chain broke
  } cases[] = {
      {"null main object", [](FakeHost&, FakeBitmap&) { SetHostWord(HostAddress::MainObject, 0); }, 0},
      {"main object on a no-access page", [](FakeHost&, FakeBitmap&) { SetHostWord(HostAddress::MainObject, Address(NoAccessPage())); }, 0},
      {"main object readable for 0xbd5f bytes",
       [](FakeHost&, FakeBitmap&) {
         // The slot lies inside the readable bytes, since the next line writes it; the object is
         // refused for its length, not for a missing handle.
         uint8_t* shortMain = BytesBeforeNoAccess(0xbd5f);
         FakeHost::Word(shortMain, MainField::SurfaceC) = 1;
         SetHostWord(HostAddress::MainObject, Address(shortMain));
       }, 0},
      {"null lookup result", [](FakeHost&, FakeBitmap&) { Recorder.lookupResultFor[1] = 0; }, 1},
      {"lookup result on a guard page", [](FakeHost&, FakeBitmap&) { Recorder.lookupResultFor[1] = Address(GuardPage()); }, 1},
      {"surface object readable for 0x2f bytes",
       [](FakeHost&, FakeBitmap& b) {
         uint8_t* o = BytesBeforeNoAccess(0x2f);
         std::memcpy(o, b.object, 0x2f);
         Recorder.lookupResultFor[1] = Address(o);
       }, 1},
      {"null bitmap", [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = 0; }, 1},
      {"bitmap on a no-access page",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = Address(NoAccessPage()); }, 1},
      {"reserved, uncommitted bitmap",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = Address(ReservedRange()); }, 1},
      {"driver table null", [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.record, SurfaceField::BitmapDriver) = 0; }, 1},
      {"driver table on a guard page",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.record, SurfaceField::BitmapDriver) = Address(GuardPage()); }, 1},
      {"driver table readable for 7 bytes",
       [](FakeHost&, FakeBitmap& b) {
         // The depth of 16 is in place and readable, so the refusal comes from the table's length
         // alone.
         uint8_t* d = BytesBeforeNoAccess(7);
         FakeHost::Word(d, 0) = 16;
         FakeHost::Word(b.record, SurfaceField::BitmapDriver) = Address(d);
       }, 1},
      {"row table shorter than height x 4",
       [](FakeHost&, FakeBitmap& b) {
         // 0x40 + 4 * 239 = 1020 bytes hold the record's start and rows 0 to 238; the pointer to
         // row 239 falls on the no-access page.
         uint8_t* r = BytesBeforeNoAccess(0x40 + 4 * 239);
         std::memcpy(r, b.record, 0x40 + 4 * 239);
         FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = Address(r);
       }, 1},
      {"first row on a no-access page",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.record, 0x40) = Address(NoAccessPage()); }, 1},
      {"last row on a guard page",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.record, 0x40 + 4 * 239) = Address(GuardPage()); }, 1},
      {"last row one pixel short",
       [](FakeHost&, FakeBitmap& b) { FakeHost::Word(b.record, 0x40 + 4 * 239) = Address(BytesBeforeNoAccess(639)); }, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    c.spoil(host, bitmap);
    // Values no real view would have, so that a refused call which wrote to the view anyway would
    // show.
    SurfaceView view{reinterpret_cast<uint16_t**>(0x1234), 1, 2, 3};
    EXPECT_EQ(0u, View(&view)) << c.why;
    EXPECT_EQ(reinterpret_cast<uint16_t**>(0x1234), view.lines) << c.why << ": view untouched";
    EXPECT_EQ(1, view.width) << c.why;
    EXPECT_EQ(c.lookups, Recorder.lookupCalls) << c.why;
  }
}

TEST_F(SurfaceTest, MiddleRowsAreTrusted) {
  FakeHost::Word(bitmap.record, 0x40 + 4 * 100) = Address(NoAccessPage());
  SurfaceView view{};
  EXPECT_NE(0u, View(&view)) << "only the first and last rows are probed";
}

TEST_F(SurfaceTest, TwoSlotsOnOneBitmapShareItsAddress) {
  AttachSurface(host, MainField::SurfaceA, 2, bitmap);
  SurfaceView a{}, b{};
  // The result names the bitmap, not the slot or its handle: handles 1 and 2 give equal values for
  // the same record.
  EXPECT_EQ(GetSurfaceView(Layers.frame.memo, MainField::SurfaceA, &a), GetSurfaceView(Layers.frame.memo, MainField::SurfaceC, &b));
  FakeBitmap other = MakeBitmap(640, 480);
  AttachSurface(host, MainField::SurfaceB, 3, other);
  EXPECT_EQ(Address(other.record), GetSurfaceView(Layers.frame.memo, MainField::SurfaceB, &a));
  EXPECT_EQ(640, a.width);
}
