// The ring's keyboard map and the optional palring.ini that changes it: one
// parser for the plug-in (which reads the file once) and the launcher (which
// names every line it cannot use). Plain code over fixed tables: the
// plug-in calls it with no C runtime.
//
//   [Keyboard]
//   enabled = 1                 ; 0: the keyboard does nothing, the game's buttons still do
//   confirm = Return, Space     ; one or two keys, by the names printed on them
//   right = Right               ; a command not listed keeps its keys
#pragma once

#include <cstdint>

#include "bytes/text_mark.h"

// Commands in the order of the file's names and of the picker's Command
// bits (bit i is command i).
constexpr int KeyCommandCount = 8;
constexpr int KeysPerCommand = 2;
extern const char* const KeyCommandNames[KeyCommandCount];  // "up", "right", ... "pageforward"

struct KeySettings {
  int32_t keys[KeyCommandCount][KeysPerCommand];  // virtual-key codes, 0: none
  int32_t enabled;                                // 0: no command comes from the keyboard
};

// Today's map: W A S D and the arrows, Return and Space, Backspace, Q and
// Page Up, E and Page Down.
extern const KeySettings DefaultKeySettings;

// Turns the file's bytes, as an editor saved them, into the 8-bit text the
// parser reads, in place: the byte-order mark goes, and UTF-16 (with a mark,
// or without one as some programs save it) becomes one byte per character
// ('?' for a character beyond ASCII, which no key or command name holds; a
// last odd byte is dropped). Returns the text's length; `encoding` (may be
// null) says how it was read: the mark, or the order of unmarked UTF-16.
uint32_t DecodeKeySettingsText(uint8_t* bytes, uint32_t length, TextMark* encoding);

// Why a line of the file is not used.
enum class KeyLineFault : int32_t {
  None,
  NoEquals,           // a line in [Keyboard] without '='
  UnknownName,        // the name before '=' is no command and not "enabled"
  UnknownKey,         // a key the parser cannot name
  NoKey,              // nothing after '='
  TooManyKeys,        // more than two keys
  BadEnabled,         // enabled is not 0 or 1
  Repeated,           // the command was given on an earlier line, which counts
  OtherSection,       // a header of a section that is not [Keyboard]
  UnclosedHeader,     // a '[' with no ']': no section begins there
  BeforeAnySection,   // a line before the first header
  UnderOtherSection,  // a line under another section's header, or an unclosed one
};

// The name of what a line speaks of, when it names one.
constexpr int32_t KeyLineNoCommand = -1;
constexpr int32_t KeyLineEnabled = KeyCommandCount;  // "enabled"

struct KeyLineReport {
  int32_t line;
  KeyLineFault fault;
  uint32_t lineStart;    // offset of the line in the text
  uint32_t lineLength;   // its length, without the line end
  uint32_t column;       // offset of the offending word in the line (OtherSection: the section's
  uint32_t length;       // name; UnclosedHeader: the header from its '['), and its length
  int32_t command;       // 0-7, KeyLineEnabled, or KeyLineNoCommand
  int32_t sectionLine;   // UnderOtherSection: the line of the header it stands under
};

constexpr int MaxKeyLineReports = 32;
struct KeyFileReport {
  int32_t count;  // lines reported (the first MaxKeyLineReports are kept)
  KeyLineReport lines[MaxKeyLineReports];
};

// Starts from `settings` as it is and applies every usable line of the
// [Keyboard] section of `text` (not terminated, already decoded). Every line
// that is not used goes into `report`, which may be null.
void ParseKeySettings(const uint8_t* text, uint32_t length, KeySettings* settings, KeyFileReport* report);

// The virtual-key code of a key's printed name ("W", "Up", "PageUp", "F5",
// "Numpad8", ...; letter case is free), 0 for none.
int32_t KeyByName(const uint8_t* name, uint32_t length);
// The name a virtual-key code is written with, or null.
const char* KeyName(int32_t virtualKey);
