// The definition file grammar: a table of cases, the one-pass scan against
// single look-ups, and a generator of hostile texts checked against a small
// model written here from the rules. Plain computation: these run in the
// native sanitizer build too.
#include <cstring>
#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tests/palettes/definition_model.h"
#include "standin/memory.h"

#include <gtest/gtest.h>

using namespace testhost;

namespace {
// Runs FindDefinitionValue on a copy of `text` that ends flush against a
// no-access page, so any read past the end faults.
struct FlushText {
  // One past the last of 70,000 usable bytes. Texts are placed backwards from here, so a longer
  // one would not fit.
  uint8_t* end;
  FlushText() : end(BytesBeforeNoAccess(70000) + 70000) {}
  // Copies the text so that its last byte sits just before end, fills out with a marker, then runs
  // the search. The marker shows whether a failed search wrote to out, including the eight bytes
  // past ValueBufferSize. *value changes only when something is found.
  int Find(const std::string& text, int32_t n, std::string* value) {
    uint8_t* start = end - text.size();
    std::memcpy(start, text.data(), text.size());
    char out[ValueBufferSize + 8];
    // 0x5A is positive even where char is signed, so the comparison with each char below holds on
    // either kind of platform.
    std::memset(out, 0x5A, sizeof out);
    int found = FindDefinitionValue(start, static_cast<uint32_t>(text.size()), n, out);
    // Assigning from out stops at the first zero byte, so a value of 'a', zero, 'b' arrives as
    // "a", which is what the zero byte case expects.
    if (found) {
      *value = out;
    } else {
      for (char c : out) EXPECT_EQ(0x5A, c) << "out is left alone when nothing is found";
    }
    return found;
  }
};
}  // namespace

class DefinitionTest : public testing::Test {
 protected:
  // Runs after each test, so a pointer into the test memory must not be kept from one test to the
  // next. Each test that needs such memory asks for it again.
  void TearDown() override { ReleaseTestMemory(); }
};

TEST_F(DefinitionTest, Grammar) {
  // Named strings because some cases keep v199.c_str() as their expected value; v199 has to
  // outlive the table. The two lengths sit on either side of the limit: 199 bytes is the longest
  // value accepted and 200 is skipped.
  const std::string v199(199, 'v'), v200(200, 'w');
  // The explicit length of 19 keeps the embedded zero: 8 bytes for the header line, 8 for "pal4 =
  // a", then the zero, 'b' and the line feed. Without it the string would end after 16 bytes.
  const std::string zeroByte("[files]\npal4 = a\0b\n", 19);
  struct Case {
    std::string text;
    int32_t n;
    const char* expected;  // null: no value
    const char* why;
  } cases[] = {
      {"", 5, nullptr, "empty text"},
      {"  \r\n\t\n\n", 5, nullptr, "blank lines only"},
      {"pal5=x\n[files]\n", 5, nullptr, "key before any header"},
      {"[files]\npal5=x", 5, "x", "plain"},
      {"[FILES]\r\n\r\n   pal5 \t=  x  ; comment\r\n", 5, "x", "capitals, CR LF, blanks everywhere, comment"},
      {"[files]\npal1 = a\npal13 = b\n", 1, "a", "pal1 does not match pal13"},
      {"[files]\npal1 = a\npal13 = b\n", 13, "b", "pal13"},
      {"[files]\npal13 = b\npal1 = a\n", 1, "a", "order does not matter"},
      {"[files]\npal13 =\npal13 = ;x\npal13 = c\n", 13, "c", "lines without a usable value do not stop the search"},
      {"[files]\npal2 = " + v199 + "\n", 2, v199.c_str(), "199 bytes is whole"},
      {"[files]\npal2 = " + v200 + "\npal2 = short\n", 2, "short", "200 bytes is skipped"},
      {"[files]\npal2 = " + v199 + "   \n", 2, v199.c_str(), "trailing blanks do not count toward 200"},
      {"[files]\npal3 = my file.bin ; old\n", 3, "my file.bin", "inner blank stays"},
      {"[files]\n[other]\npal3 = x\n", 3, nullptr, "another header closes the section"},
      {"[other]\n[files]\npal3 = x\n", 3, "x", "a later files header opens it"},
      {"\xEF\xBB\xBF[files]\npal3 = x\n", 3, nullptr, "a byte-order mark before the bracket"},
      {"x[files]\npal3 = x\n", 3, nullptr, "'[' must start the line"},
      {"[files]\n[fil\npal3 = x\n", 3, nullptr, "[fil closes"},
      {"[files]\n[ files]\npal3 = x\n", 3, nullptr, "a blank after the bracket closes"},
      {"[fileset\npal3 = x\n", 3, "x", "any header starting with [files opens"},
      {"[files]\npal13 x\n", 13, nullptr, "no '='"},
      {"[files]\npal13 = tail", 13, "tail", "value cut by the end of the text"},
      {"[files]\npal7 = a\npal70 = b\n", 7, "a", "4-byte key"},
      {"[files]\npal70 = b\npal71 = c\n", 7, nullptr, "key for 7 does not match 70..79"},
      {"[files]\npal42 = q\n", 42, "q", "5-byte key"},
      {"[files]\nPAL42 = q\n", 42, "q", "key case"},
      {"[files]\np al42 = q\n", 42, nullptr, "no blank inside the key"},
      {"[files]\npal42= q\n", 42, "q", "no blank before '='"},
      {"[files]\npal42=q=r[s]\"t\"\n", 42, "q=r[s]\"t\"", "every byte but ';' belongs to the value"},
      {"[files]\n; pal4 = no\npal4 = yes\n", 4, "yes", "comment line"},
      {"[files]\r\r\n\n\rpal4 = a\r", 4, "a", "any run of CR and LF"},
      {zeroByte, 4, "a", "a zero byte is ordinary: the value holds it, out reads up to it"},
      {"[files]\npal4 =   \n", 4, nullptr, "nothing after '='"},
      {"[files]\npal4 = ;\n", 4, nullptr, "empty value"},
      {"[files]\n\tpal4\t=\tv\t\n", 4, "v", "tabs are blanks"},
      {"[files]\npal0 = z\n", 0, "z", "N = 0 is a one-digit key"},
      {"[files]\npal04 = z\n", 4, nullptr, "no leading zeros"},
  };
  FlushText flush;
  for (const Case& c : cases) {
    std::string value;
    int found = flush.Find(c.text, c.n, &value);
    // A null expected value means the search must return 0; Find has then already checked that out
    // was left alone.
    if (c.expected == nullptr) {
      EXPECT_EQ(0, found) << c.why;
    } else {
      EXPECT_EQ(1, found) << c.why;
      // One side is a std::string, so this compares the characters and not the pointers.
      EXPECT_EQ(c.expected, value) << c.why;
    }
  }
}

// The text pointer itself lies in the no-access page, so reading even one byte before looking at
// the length would fault.
TEST_F(DefinitionTest, ZeroLengthReadsNothing) {
  char out[ValueBufferSize];
  EXPECT_EQ(0, FindDefinitionValue(static_cast<const uint8_t*>(NoAccessPage()), 0, 1, out));
}

// Checks the one-pass scan against a separate search for each key from 1 to MaxPalettes. The text
// mixes a key before any header, a key in another section, a reopened section without its closing
// bracket, a repeated key and several malformed numbers.
TEST_F(DefinitionTest, OnePassFindsWhatEachKeyFinds) {
  std::string text =
      "pal1 = before\n[files]\npal1 = one\npal12=twelve;c\n[x]\npal2 = no\n[FILES\n"
      "pal96 = last\npal96 = again\npal123 = none\npal05 = none\npal9x = none\npal9 = nine\n";
  DefinitionValue values[MaxPalettes];
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  FindPaletteValues(bytes, static_cast<uint32_t>(text.size()), values);
  for (int n = 1; n <= MaxPalettes; ++n) {
    char out[ValueBufferSize];
    int found = FindDefinitionValue(bytes, static_cast<uint32_t>(text.size()), n, out);
    // values[n - 1] belongs to key n, and a length of 0 means no value. This is an ASSERT because
    // the span below is worth reading only when both agree.
    ASSERT_EQ(found != 0, values[n - 1].length != 0) << n;
    // The one-pass scan gives offsets into the text and copies nothing, so the value is cut out of
    // the text for the comparison.
    if (found) EXPECT_EQ(std::string(out), text.substr(values[n - 1].offset, values[n - 1].length)) << n;
  }
  // The four are pal1, pal9, pal12 and pal96. The first pal96 line wins, pal2 sits under [x], and
  // pal123, pal05 and pal9x name no key. Without this count, two readers that both found nothing
  // would pass.
  EXPECT_EQ(4, [&] { int c = 0; for (auto& v : values) c += v.length != 0; return c; }());
}

TEST_F(DefinitionTest, GeneratedTextsAgreeWithTheModel) {
  // The fixed seed makes a failure repeatable. A result below 20,000 is the index of the first
  // input that disagreed, and its bytes have been printed to stderr.
  uint64_t checked = RunDefinitionFuzz(0x5eed, 20000, BytesBeforeNoAccess(70000) + 70000);
  EXPECT_EQ(20000u, checked);
}

// What the authoring tools are told about a line inside a files section that
// starts with "pal": the number it names, or why it names none. Each line is
// the last of its text, flush against a no-access page.
TEST_F(DefinitionTest, LinesThatStartLikeAKeyAreExplained) {
  struct Case {
    const char* line;
    LineRole role;
    // Compared for PaletteKey rows only; the 0 in the near-miss rows is a filler.
    int32_t number;
    // Compared for NearMissKey rows only; the {} in the key rows is a filler.
    KeyMiss miss;
    const char* why;
  } cases[] = {
      {"pal14 = a", LineRole::PaletteKey, 14, {}, "a key"},
      {"PAL7", LineRole::PaletteKey, 7, {}, "a key without '=' is still a key (what value it has says so)"},
      {"pal0 = a", LineRole::NearMissKey, 0, KeyMiss::NumberOutOfRange, "numbers start at 1"},
      {"pal97=a", LineRole::NearMissKey, 0, KeyMiss::NumberOutOfRange, "numbers end at 96"},
      {"pal100 = a", LineRole::NearMissKey, 0, KeyMiss::NumberOutOfRange, "three digits"},
      {"pal013 = a", LineRole::NearMissKey, 0, KeyMiss::LeadingZero, "a leading zero"},
      {"pal00", LineRole::NearMissKey, 0, KeyMiss::LeadingZero, "a leading zero, cut by the end of the text"},
      {"pal 14 = a", LineRole::NearMissKey, 0, KeyMiss::BlankInsideKey, "a blank inside the key"},
      {"Pal\t9", LineRole::NearMissKey, 0, KeyMiss::BlankInsideKey, "a tab inside the key"},
      {"palette16 = a", LineRole::NearMissKey, 0, KeyMiss::NotAPaletteKey, "another key"},
      {"pal13x = a", LineRole::NearMissKey, 0, KeyMiss::NotAPaletteKey, "a letter after the number"},
      {"pal", LineRole::NearMissKey, 0, KeyMiss::NotAPaletteKey, "no number at all, at the end of the text"},
      {"pal = a", LineRole::NearMissKey, 0, KeyMiss::NotAPaletteKey, "a blank and no number"},
  };
  uint8_t* end = BytesBeforeNoAccess(4096) + 4096;
  for (const Case& c : cases) {
    // The header with its line feed takes 8 bytes and the two blanks bring the line's first letter
    // to offset 10, which is the offset expected below. "[Files]" in mixed case must still open
    // the section.
    const std::string text = std::string("[Files]\n  ") + c.line;
    uint8_t* start = end - text.size();
    std::memcpy(start, text.data(), text.size());
    struct Seen {
      int count = 0;
      DefinitionLine last{};
    } seen;
    // The lambda captures nothing; what it gathers goes through the context pointer. Each call
    // overwrites last, so after the walk it holds the final line, the one under test.
    VisitDefinitionLines(start, static_cast<uint32_t>(text.size()),
                         [](const DefinitionLine& line, void* context) {
                           Seen& s = *static_cast<Seen*>(context);
                           s.count++;
                           s.last = line;
                         },
                         &seen);
    // Stops the test when the walk did not report exactly two lines, since last might then be the
    // header or still empty.
    ASSERT_EQ(2, seen.count) << c.why << ": the header and the line";
    EXPECT_EQ(c.role, seen.last.role) << c.why;
    EXPECT_EQ(1, seen.last.inFiles) << c.why;
    EXPECT_EQ(10u, seen.last.offset) << c.why << ": the line starts after its blanks";
    if (c.role == LineRole::PaletteKey) EXPECT_EQ(c.number, seen.last.number) << c.why;
    if (c.role == LineRole::NearMissKey) EXPECT_EQ(c.miss, seen.last.miss) << c.why;
  }
  // A key whose only fault is its form names the palette it means, and
  // where the key ends, for a tool to rename it; any other names none.
  const struct {
    const char* line;
    // 0 when the line names no palette. One fault of form can be seen through, as in "pal013" or
    // "pal 14"; "pal00", "pal0096" and "pal 097" name none.
    int32_t meant;
    // Counts from the 'p' to the last digit, including a blank inside the key but not the blanks
    // after it: 6 for "pal 13 ; c" and 5 for "Pal\t9".
    uint32_t keyLength;
  } meant[] = {
      {"pal013 = a", 13, 6},  {"pal 14 = a", 14, 6}, {"Pal\t9", 9, 5},   {"pal 13 ; c", 13, 6}, {"pal013", 13, 6},
      {"pal00", 0, 0},        {"pal 14x = a", 0, 0}, {"pal 1 4 = a", 0, 0}, {"pal0096 = a", 0, 0}, {"pal 097 = a", 0, 0},
  };
  for (const auto& m : meant) {
    // No blanks before the key this time, so the line starts at offset 8. The same memory is
    // reused, each text again ending at the no-access page.
    const std::string text = std::string("[Files]\n") + m.line;
    uint8_t* start = end - text.size();
    std::memcpy(start, text.data(), text.size());
    DefinitionLine last{};
    VisitDefinitionLines(start, static_cast<uint32_t>(text.size()),
                         [](const DefinitionLine& line, void* context) { *static_cast<DefinitionLine*>(context) = line; },
                         &last);
    EXPECT_EQ(LineRole::NearMissKey, last.role) << m.line;
    EXPECT_EQ(m.meant, last.meant) << m.line;
    // keyLength is checked only where a palette is meant; the 0 in the other rows is not an
    // expectation.
    if (m.meant != 0) EXPECT_EQ(m.keyLength, last.keyLength) << m.line;
  }
}

// Every line with text is walked once, in order, with its role and its
// spans as the search reads them: the key before '=' or ';', the value
// after '=' to ';', the comment from ';'. Blank lines are nothing.
TEST_F(DefinitionTest, EveryLineIsWalkedWithItsSpans) {
  // Eleven lines, of which ten are reported: the one holding just a tab is skipped. The last has
  // no line break, so its value "d" runs up to the no-access page.
  const std::string text =
      "; pal3 = y\r\n"
      "  [Files] ; the palettes\r\n"
      "\t\r\n"
      "name = x\r\n"
      "pa1 = z ; a typo\r\n"
      "pal14 = a b  ; blue\r\n"
      "pal7 x = a\r\n"
      "sprite\r\n"
      "pal 14 = c\r\n"
      "[Other]\r\n"
      "pal15=d";
  struct Want {
    LineRole role;
    // The key, value and comment are written as text and compared with the bytes their spans
    // cover; an empty string expects a span of length 0.
    const char* key;
    const char* value;
    const char* comment;
    // Not compared for Comment and Header rows, so their 0 says nothing about the section. The
    // pal15 row does count: a line under [Other] keeps its PaletteKey role and its value, and
    // inFiles alone tells that it lies outside the section.
    int inFiles;
  } want[] = {
      {LineRole::Comment, "", "", "; pal3 = y", 0},
      {LineRole::Header, "", "", "; the palettes", 0},
      {LineRole::OtherKey, "name", "x", "", 1},
      {LineRole::OtherKey, "pa1", "z", "; a typo", 1},
      {LineRole::PaletteKey, "pal14", "a b", "; blue", 1},
      {LineRole::PaletteKey, "pal7 x", "", "", 1},  // no value: no '=' after the key
      {LineRole::OtherKey, "sprite", "", "", 1},
      {LineRole::NearMissKey, "pal 14", "c", "", 1},
      {LineRole::Header, "", "", "", 0},
      {LineRole::PaletteKey, "pal15", "d", "", 0},
  };
  uint8_t* end = BytesBeforeNoAccess(4096) + 4096;
  uint8_t* start = end - text.size();
  std::memcpy(start, text.data(), text.size());
  struct Walk {
    const uint8_t* text;
    std::vector<DefinitionLine> lines;
  } walk{start, {}};
  VisitDefinitionLines(start, static_cast<uint32_t>(text.size()),
                       [](const DefinitionLine& line, void* context) {
                         // Stores a copy of each line. Its spans are offsets from start, so the
                         // copies can be read after the walk for as long as the text stays in
                         // place.
                         static_cast<Walk*>(context)->lines.push_back(line);
                       },
                       &walk);
  // The loop below indexes want by the number of lines walked, so a surplus line would read past
  // the table if the test went on.
  ASSERT_EQ(sizeof want / sizeof want[0], walk.lines.size());
  const auto span = [&](uint32_t offset, uint32_t length) {
    return std::string(reinterpret_cast<const char*>(start) + offset, length);
  };
  for (size_t i = 0; i < walk.lines.size(); ++i) {
    const DefinitionLine& line = walk.lines[i];
    EXPECT_EQ(want[i].role, line.role) << i;
    // Key, value and section are checked for key lines only. The comment span is checked for every
    // reported line, because a header can carry one too.
    if (line.role != LineRole::Comment && line.role != LineRole::Header) {
      EXPECT_EQ(want[i].key, span(line.offset, line.keyLength)) << i;
      EXPECT_EQ(want[i].value, span(line.valueOffset, line.valueLength)) << i;
      EXPECT_EQ(want[i].inFiles, line.inFiles) << i;
    }
    EXPECT_EQ(want[i].comment, span(line.commentOffset, line.commentLength)) << i;
  }
  EXPECT_EQ(ValueFound::NoEquals, walk.lines[5].valueFound);
  EXPECT_EQ(14, walk.lines[7].meant);
  EXPECT_EQ(1, walk.lines[1].opensFiles);
  EXPECT_EQ(0, walk.lines[8].opensFiles);
}
