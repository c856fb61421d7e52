// Whole frames of palring.dll as players get it, in the stand-in host, each
// against a floor built and timed in this program the same way: the least a
// frame with those pixels could cost.
//
// A frame whose picture is the last one writes stored pixels: its floor is
// the system's memcpy of the same stretches, packed, into every bitmap. A
// frame with a new picture must first make it: its floor fills the final
// colour runs of the first bitmap with an inlined loop (not a call per run)
// and copies the packed stretches into the others.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "host/host.h"
#include "picker/picker.h"
#include "standin/host.h"

using namespace testhost;

namespace {

constexpr uint16_t BackgroundA = 0x18C3, BackgroundB = 0x0841;

// Counts the DLL's own memory queries: its import slot of VirtualQuery is
// pointed here for the measured frames.
int DllQueries;
SIZE_T(WINAPI* SystemVirtualQuery)(const void*, MEMORY_BASIC_INFORMATION*, SIZE_T);
SIZE_T WINAPI CountedQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T size) {
  ++DllQueries;
  return SystemVirtualQuery(address, info, size);
}

// The module's import slot of kernel32's `name`, or null.
DWORD* KernelImportSlot(HMODULE module, const char* name) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       imports.VirtualAddress != 0 && library->Name != 0; ++library) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->FirstThunk);
    for (; library->OriginalFirstThunk != 0 && names->u1.AddressOfData != 0; ++names, ++slots) {
      if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
      const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(named->Name), name) == 0) return &slots->u1.Function;
    }
  }
  return nullptr;
}

void PointSlot(DWORD* slot, const void* to) {
  DWORD was = 0;
  if (slot == nullptr || !VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return;
  *slot = reinterpret_cast<DWORD>(to);
  VirtualProtect(slot, sizeof *slot, was, &was);
}

// Times `body` alone, `inner` times, with `before` run ahead of each call
// outside the timing; microseconds per call.
template <typename Before, typename Body>
double TimeEach(Before&& before, Body&& body, int inner) {
  double total = 0;
  for (int i = 0; i < inner; ++i) {
    before(i);
    const double start = NowMicroseconds();
    body(i);
    total += NowMicroseconds() - start;
  }
  return total / inner;
}

// A stretch of pixels a frame wrote into one row of one bitmap, and where
// its pixels lie in the packed copy of the frame's picture.
struct Stretch {
  uint16_t* at;
  uint32_t count;
  uint32_t packedAt;
};
struct ColourRun {
  uint16_t* at;
  uint32_t count;
  uint16_t colour;
};
// Everything one frame wrote: its stretches in every bitmap, their final
// pixels packed, and the first bitmap's final colour runs.
struct FrameWrites {
  std::vector<Stretch> firstBitmap, otherBitmaps;
  std::vector<uint16_t> packed;
  std::vector<ColourRun> firstRuns;
  size_t pixels = 0;
};

// Inlined, as a painter that knew its runs would fill them: pairs of pixels
// as words, the odd ends alone.
void FillColourRuns(const std::vector<ColourRun>& runs) {
  for (const ColourRun& run : runs) {
    uint16_t* to = run.at;
    uint32_t count = run.count;
    if ((reinterpret_cast<uintptr_t>(to) & 2) != 0 && count > 0) {
      *to++ = run.colour;
      --count;
    }
    const uint32_t pair = run.colour * 0x00010001u;
    uint32_t* words = reinterpret_cast<uint32_t*>(to);
    for (uint32_t i = 0; i < count / 2; ++i) words[i] = pair;
    if (count & 1) to[count - 1] = run.colour;
  }
}

void CopyStretches(const std::vector<Stretch>& stretches, const uint16_t* packed) {
  for (const Stretch& s : stretches) std::memcpy(s.at, packed + s.packedAt, s.count * 2);
}

struct Screen {
  FakeBitmap bitmaps[3];
  int32_t width, height;
};

void FillAll(Screen& screen, uint16_t colour) {
  for (FakeBitmap& b : screen.bitmaps) b.Fill(colour);
}

// What `frame` writes, found by running it over two backgrounds; `again`
// must make the same picture as the frame before it.
template <typename Frame>
FrameWrites WritesOf(Screen& screen, Frame&& frame, Frame&& again) {
  FrameWrites writes;
  const size_t size = size_t(screen.width) * size_t(screen.height);
  std::vector<std::vector<uint16_t>> first(3);
  FillAll(screen, BackgroundA);
  frame();
  for (int b = 0; b < 3; ++b) first[b].assign(screen.bitmaps[b].pixels, screen.bitmaps[b].pixels + size);
  FillAll(screen, BackgroundB);
  again();
  for (int b = 0; b < 3; ++b) {
    FakeBitmap& bitmap = screen.bitmaps[b];
    for (int32_t y = 0; y < screen.height; ++y) {
      const size_t row = size_t(y) * size_t(screen.width);
      for (int32_t x = 0; x < screen.width;) {
        auto written = [&](int32_t i) {
          return first[b][row + i] != BackgroundA || bitmap.pixels[row + i] != BackgroundB;
        };
        if (!written(x)) {
          ++x;
          continue;
        }
        const int32_t from = x;
        while (x < screen.width && written(x)) ++x;
        Stretch s{bitmap.pixels + row + from, uint32_t(x - from), uint32_t(writes.packed.size())};
        writes.packed.insert(writes.packed.end(), first[b].begin() + row + from, first[b].begin() + row + x);
        (b == 0 ? writes.firstBitmap : writes.otherBitmaps).push_back(s);
        writes.pixels += s.count;
        if (b != 0) continue;
        for (int32_t i = from; i < x;) {
          const uint16_t colour = first[b][row + i];
          const int32_t start = i;
          while (i < x && first[b][row + i] == colour) ++i;
          writes.firstRuns.push_back(ColourRun{bitmap.pixels + row + start, uint32_t(i - start), colour});
        }
      }
    }
  }
  return writes;
}

// The twelve slots in turn, no direction twice in a row (a repeated one
// waits out the repeat time): 0 right 1 down 2 right 3 down 4 left 5 down 6
// left 7 up 8 left 9 up 10 right 11 up 0.
constexpr uint32_t RoundTheRing[12] = {
    HostButton::Right, HostButton::Down, HostButton::Right, HostButton::Down, HostButton::Left, HostButton::Down,
    HostButton::Left,  HostButton::Up,   HostButton::Left,  HostButton::Up,   HostButton::Right, HostButton::Up};

enum class Kind { Unchanged, CursorMoved, PageTurned, TwoRings };
constexpr const char* KindName[] = {"unchanged", "cursor-moved", "page-turned", "two-rings"};
// Frames in a measured cycle: every kind comes back to where it started.
constexpr int Cycle = 24;

struct Run {
  FrameThunk frame;
  SelectThunk select;
  ResetThunk reset;
  int32_t column[2] = {2, 3}, row[2] = {0, 0};

  void Press(int32_t player, uint32_t buttons) {
    Recorder.selectResult = -1;
    select(buttons, player, &column[player], &row[player], player);
    select(0, player, &column[player], &row[player], player);
  }
  void Open(int32_t player) {
    frame();
    Recorder.selectResult = 0;
    select(HostButton::A, player, &column[player], &row[player], player);
    Recorder.selectResult = -1;
    select(0, player, &column[player], &row[player], player);
  }
  // What comes before frame i of a kind's cycle.
  void Step(Kind kind, int i) {
    if (kind == Kind::CursorMoved) Press(0, RoundTheRing[i % 12]);
    if (kind == Kind::PageTurned) Press(0, HostButton::PageForward);
  }
};

struct Result {
  double frame, floor;
  double fill;  // the floor's fill of the first bitmap alone (moving kinds; 0 otherwise)
  int queries;
  const char* broken;  // why the figures measure something else, or null
};

// Whether the frame just run painted anything into the first bitmap.
bool Painted(Screen& screen, Run& run) {
  FillAll(screen, BackgroundA);
  run.frame();
  const FakeBitmap& b = screen.bitmaps[0];
  for (size_t i = 0; i < size_t(screen.width) * size_t(screen.height); ++i) {
    if (b.pixels[i] != BackgroundA) return true;
  }
  return false;
}

Result MeasureKind(Run& run, Screen& screen, Kind kind) {
  int object = 0;
  run.reset(&object, 0, 0);
  run.Open(0);
  if (kind == Kind::TwoRings) run.Open(1);
  run.frame();
  // Each frame of the cycle, its writes found over two backgrounds; the
  // cycle then starts again where it began.
  std::vector<FrameWrites> writes(Cycle);
  for (int i = 0; i < Cycle; ++i) {
    run.Step(kind, i);
    auto frame = [&] { run.frame(); };
    writes[i] = WritesOf(screen, frame, frame);
  }
  const bool fresh = kind == Kind::CursorMoved || kind == Kind::PageTurned;
  // What the figures are said to measure: every frame paints, and in the
  // moving kinds every frame's picture is not the one before.
  const char* broken = nullptr;
  for (int i = 0; i < Cycle && broken == nullptr; ++i) {
    if (writes[i].pixels == 0) broken = "a frame of the cycle painted nothing";
    else if (fresh && writes[i].packed == writes[(i + Cycle - 1) % Cycle].packed) broken = "a frame repeated the picture before";
  }
  auto floor = [&](int i) {
    const FrameWrites& w = writes[i % Cycle];
    if (fresh) {
      FillColourRuns(w.firstRuns);
    } else {
      CopyStretches(w.firstBitmap, w.packed.data());
    }
    CopyStretches(w.otherBitmaps, w.packed.data());
  };
  std::vector<double> frames, floors, fills;
  run.Step(kind, 0);
  DllQueries = 0;
  run.frame();
  const int queries = DllQueries;
  for (int round = 0; round < 21; ++round) {
    frames.push_back(TimeEach([&](int i) { run.Step(kind, i + 1); }, [&](int) { run.frame(); }, Cycle));
    floors.push_back(TimeEach([](int) {}, floor, Cycle));
    if (fresh) fills.push_back(TimeEach([](int) {}, [&](int i) { FillColourRuns(writes[i % Cycle].firstRuns); }, Cycle));
  }
  // A ring closed on the way (the idle limit on a stalled machine) would
  // make the frames cheap.
  if (broken == nullptr && !Painted(screen, run)) broken = "the ring was closed by the end of the measurement";
  run.reset(&object, 0, 0);
  return Result{Median(frames), Median(floors), fresh ? Median(fills) : 0.0, queries, broken};
}

}  // namespace

void BenchDllFrames(FakeHost& host, HMODULE plugin, double* worstRatio) {
  SystemVirtualQuery = reinterpret_cast<decltype(SystemVirtualQuery)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "VirtualQuery")));
  DWORD* querySlot = KernelImportSlot(plugin, "VirtualQuery");
  PointSlot(querySlot, reinterpret_cast<const void*>(&CountedQuery));
  Run run{FrameSite(), SelectSite(), ResetSite()};
  const uint32_t slots[3] = {MainField::SurfaceC, MainField::SurfaceA, MainField::SurfaceB};
  *worstRatio = 0;
  // The rings on cells of the grid's middle, wholly on the screen (the
  // stand-in's first row would cut them at the top).
  uint32_t& originX = FakeHost::Word(host.layout, LayoutField::OriginX);
  uint32_t& originY = FakeHost::Word(host.layout, LayoutField::OriginY);
  const uint32_t wasX = originX, wasY = originY;
  originY = 105;
  for (int scale = 2; scale <= 4; scale += 2) {
    Screen screen;
    screen.width = 320 * scale;
    screen.height = 240 * scale;
    // The host's small records as a program's heap holds them, side by side:
    // the memory queries a frame makes depend on how many regions hold them.
    FakeHeap heap = MakeHeap(65536);
    for (int b = 0; b < 3; ++b) {
      screen.bitmaps[b] = MakeHeapBitmap(heap, screen.width, screen.height);
      screen.bitmaps[b].Fill(BackgroundA);
      AttachSurface(host, slots[b], static_cast<uint32_t>(b + 1), screen.bitmaps[b]);
    }
    Result results[4];
    for (int k = 0; k < 4; ++k) {
      const Result r = results[k] = MeasureKind(run, screen, static_cast<Kind>(k));
      const double ratio = r.frame / r.floor;
      // A figure that measures something else meets no goal.
      const double counted = r.broken != nullptr ? HUGE_VAL : ratio;
      if (counted > *worstRatio) *worstRatio = counted;
      std::printf("dll %s %dx%d: %.2f us, floor %.2f us, %.2fx\n", KindName[k], screen.width, screen.height, r.frame,
                  r.floor, ratio);
      std::printf("    %d memory queries a frame (main object; surface records in one heap block; each bitmap's pixels)\n",
                  r.queries);
      if (r.broken != nullptr) std::printf("    !! not a measurement of this kind: %s\n", r.broken);
    }
    // What an open frame pays before any pixel: a ring placed off the
    // screen, against nothing at all.
    originX = 5000;
    const Result away = MeasureKind(run, screen, Kind::Unchanged);
    originX = wasX;
    std::printf("    a ring off the screen at %dx%d: %.2f us a frame (the memory queries, the keyboard, the surface walks)\n",
                screen.width, screen.height, away.frame);
    // The least a frame whose picture is new could take: what every open
    // frame pays before any pixel, the floor's own fill of the first bitmap,
    // and the plug-in's own copies into the two others (two thirds of what
    // the unchanged frame spends past that first part on its three). Any
    // work of making the picture comes on top.
    const double twoCopies = (results[0].frame - away.frame) * 2 / 3;
    std::printf("    least a frame with a new picture could take at %dx%d, making it at no cost:", screen.width,
                screen.height);
    for (int k = 1; k <= 2; ++k) {
      const double least = away.frame + results[k].fill + twoCopies;
      std::printf("%s %s %.2f us (%.2fx its floor)", k == 1 ? "" : ",", KindName[k], least, least / results[k].floor);
    }
    std::printf("\n");
  }
  originY = wasY;
  PointSlot(querySlot, reinterpret_cast<const void*>(SystemVirtualQuery));
}
