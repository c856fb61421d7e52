// IsReadable and HostCharacter against real pages as Wine's VirtualQuery sees them.
#include <windows.h>

#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

// Checks the questions asked before host memory is touched: whether a range can be read, and
// whether a character's record can be reached. The tests build committed, reserved, guarded and
// no-access pages, then compare the answers with what the pages allow. Later steps in a test often
// build on the pointers or protections changed by earlier ones, so their order matters.
class ReadableTest : public HostTest {};

TEST_F(ReadableTest, AnswersFromTheRealMemoryMap) {
  // Two 4 KiB pages in one region: 4097 bytes from offset 4096 end at 8193, one too many.
  uint8_t* block = CommittedBlock(8192);
  uint8_t* edge = BytesBeforeNoAccess(100);
  struct Case {
    const void* address;
    uint32_t length;
    int expected;
    const char* why;
  } cases[] = {
      {block, 8192, 1, "a whole committed block"},
      {block + 8191, 1, 1, "its last byte"},
      {block + 4096, 4097, 0, "one byte past the region's end"},
      {nullptr, 1, 0, "null is never readable"},
      {NoAccessPage(), 4, 0, "a no-access page"},
      {GuardPage(), 4, 0, "a guard page, and asking does not disarm it"},
      {ReservedRange(), 4, 0, "reserved but never committed"},
      {edge, 100, 1, "bytes flush against a no-access page"},
      {edge, 101, 0, "one byte into the no-access page"},
      {edge + 100, 1, 0, "the no-access page itself"},
      {reinterpret_cast<void*>(0xFFFFF000u), 0x2000, 0, "a range that would wrap past 4 GiB"},
      {reinterpret_cast<void*>(HostAddress::GridColumns), 4, 1, "a host global in the image"},
  };
  // The wrapping case starts at 0xFFFFF000 and adds 0x2000, which in 32 bits comes to 0x1000; an
  // end computed without an overflow check would look lower than the start.
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsReadable(c.address, c.length)) << c.why;
}

TEST_F(ReadableTest, GuardPageStaysArmedAfterQuestions) {
  void* guard = GuardPage();
  EXPECT_EQ(0, IsReadable(guard, 4));
  // Touching a guard page clears its guard, so an implementation that probed by reading would find
  // the page readable on this second call.
  EXPECT_EQ(0, IsReadable(guard, 4)) << "a second query must see the guard too";
}

TEST_F(ReadableTest, HostCharacterChecksEveryLink) {
  EXPECT_EQ(Address(host.Character(0)), HostCharacter(0));
  EXPECT_EQ(Address(host.Character(15)), HostCharacter(15));
  // The host has 16 characters, so 15 is the last valid index and 16 the first one refused.
  EXPECT_EQ(0u, HostCharacter(16)) << "index equal to the count";
  EXPECT_EQ(0u, HostCharacter(-1));

  FakeHost::Word(host.main, MainField::CharacterRecords) = 0;
  EXPECT_EQ(0u, HostCharacter(0)) << "null records pointer";

  // A record array whose second record runs into a no-access page.
  uint8_t* records = BytesBeforeNoAccess(CharacterField::Size + 100);
  // The block holds one full record and 100 bytes of the next, so index 0 succeeds while index 1,
  // still below the count, fails on length alone.
  FakeHost::Word(host.main, MainField::CharacterRecords) = Address(records);
  EXPECT_EQ(Address(records), HostCharacter(0));
  EXPECT_EQ(0u, HostCharacter(1)) << "record not readable for its whole size";

  // A main object readable for less than 0xd00 bytes.
  uint8_t* shortMain = BytesBeforeNoAccess(0xcff);
  // One byte short of the 0xd00 needed. From here on the main object itself is at fault, so the
  // lookup stops before the records pointer.
  SetHostWord(HostAddress::MainObject, Address(shortMain));
  EXPECT_EQ(0u, HostCharacter(0));
  SetHostWord(HostAddress::MainObject, 0);
  EXPECT_EQ(0u, HostCharacter(0)) << "null main object";
  // A pointer that isn't null passes a null test, so this case needs the readability check.
  SetHostWord(HostAddress::MainObject, Address(NoAccessPage()));
  EXPECT_EQ(0u, HostCharacter(0)) << "main object on a no-access page";
}

// While a memo is open, a region the system called readable is answered from
// memory; once it is closed, every question goes to the system again.
TEST_F(ReadableTest, AnOpenMemoRemembersReadableRegionsOnly) {
  uint8_t* block = CommittedBlock(8192);
  void* noAccess = NoAccessPage();
  ReadableMemoState& memo = Layers.frame.memo;
  const auto readable = [&](const void* at, uint32_t length) { return IsReadable(memo, Address(at), length); };
  OpenReadableMemo(memo);
  // Asking about 4 bytes stores the whole region around them, which is why offset 4096 can be
  // answered from memory further down.
  EXPECT_EQ(1, readable(block + 100, 4));
  EXPECT_EQ(0, readable(noAccess, 4)) << "a refusal is asked again, never remembered";
  // Offset 8190 plus 4 runs two bytes past the block. The refusal must also leave the remembered
  // region in place, as the question after the protection change relies on it.
  EXPECT_EQ(0, readable(block + 8190, 4)) << "past the remembered region's end: asked, and refused";
  DWORD old;
  // Takes access away while the memo is open, so that a remembered answer and a fresh one differ.
  VirtualProtect(block, 8192, PAGE_NOACCESS, &old);
  EXPECT_EQ(1, readable(block + 4096, 8)) << "answered from the memo, which is why it lasts one pass only";
  EXPECT_EQ(0, IsReadable(block + 4096, 8)) << "asked without the memo: the system answers";
  CloseReadableMemo(memo);
  EXPECT_EQ(0, readable(block + 4096, 8)) << "closed: the system is asked again";
  VirtualProtect(block, 8192, PAGE_READWRITE, &old);
}
