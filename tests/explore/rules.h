// The picker's numbers as its rules state them, written here and nowhere
// else in the model: the model and the canonical record include no header
// of the plug-in, so a wrong constant there is a disagreement here
// (tests/explore/model_includes_test.sh keeps it so).
#pragma once

#include <cstdint>

namespace explore {
namespace rules {

constexpr int Slots = 12;           // a page is twelve slots on a clock face
constexpr int Pages = 8;            // at most eight pages
constexpr int Palettes = 96;        // palettes 1-96, indices 0-95
constexpr int HostPalettes = 12;    // palettes 1-12 are the host's own, page 1
constexpr uint32_t HostPaletteBits = 0xfff;
constexpr int TakenEntries = 16;    // the taken-palette table's entries
constexpr uint32_t IdleGapMs = 700;       // a frame gap longer than this closes every picker
constexpr uint32_t RepeatWindowMs = 90;   // the same direction within this is ignored

// The host's button bits, and the buttons that hold the confirm lock.
constexpr uint32_t ButtonUp = 0x001, ButtonRight = 0x002, ButtonDown = 0x004, ButtonLeft = 0x008;
constexpr uint32_t ButtonA = 0x010, ButtonB = 0x020, ButtonC = 0x040, ButtonCancel = 0x080;
constexpr uint32_t ButtonPageBack = 0x100, ButtonPageForward = 0x200, ButtonLockOnly = 0x400;
constexpr uint32_t LockGroup = 0x7f0;     // attack, cancel, the page buttons and the lock bit
constexpr uint32_t AllButtons = 0xffff;   // held at opening: nothing held then counts as new

// The picker's commands: up, right, down, left, confirm, cancel, page back,
// page forward, bit i for command i.
constexpr uint32_t Up = 0x01, Right = 0x02, Down = 0x04, Left = 0x08, Confirm = 0x10, Cancel = 0x20, Back = 0x40,
                   Forward = 0x80;
constexpr int Commands = 8;

// Where the ring of an opening stands before its cell is known, in
// game-screen pixels: centre and base size.
constexpr int32_t DefaultRingX = 160, DefaultRingY = 120, DefaultRingSize = 14;

}  // namespace rules
}  // namespace explore
