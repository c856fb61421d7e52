// The patch pass over the stand-in host's code: all nine changes or none,
// and the protections of the host's pages as they were in both cases.
//
// One case needs a page that refuses to be made writable after others
// accepted. Under Wine no such page can stand in the host range: the test
// executable's own image holds the range, and image pages accept every
// change; a process that leaves the range free finds the system's heaps in
// it. So this test forges the system's answer for the one site it names, by
// standing in for the import the pass calls through; every other call, and
// all memory, stay real.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "plugin/plugin.h"
#include "standin/host.h"

using namespace testhost;

namespace {

uint32_t RefusedSite;  // 0: every protection change goes through
int ProtectCalls;

BOOL WINAPI ForgedVirtualProtect(void* address, SIZE_T size, DWORD protection, DWORD* old) {
  ++ProtectCalls;
  if (Address(address) == RefusedSite && protection == PAGE_EXECUTE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static auto real = reinterpret_cast<BOOL(WINAPI*)(void*, SIZE_T, DWORD, DWORD*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "VirtualProtect")));
  return real(address, size, protection, old);
}

}  // namespace

// The pass calls VirtualProtect through this import slot.
extern "C" BOOL(WINAPI* const VirtualProtectSlot)(void*, SIZE_T, DWORD, DWORD*) asm("__imp__VirtualProtect@16") =
    ForgedVirtualProtect;

namespace {

DWORD Protection(uint32_t address) {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info);
  return info.Protect;
}

class PatchPass : public testing::Test {
 protected:
  DWORD before[9];
  void SetUp() override {
    LayOutHostCode();
    RefusedSite = 0;
    // Code pages as a game's are: executable, not writable, so that a
    // protection the pass forgets to put back shows.
    DWORD old;
    VirtualProtect(reinterpret_cast<void*>(0x401000), 0xBF000, PAGE_EXECUTE_READ, &old);
    for (int i = 0; i < 9; ++i) before[i] = Protection(HostSites[i].site);
    ProtectCalls = 0;
  }
  void TearDown() override { PrepareHostImage(); }
};

TEST_F(PatchPass, AFullMatchGetsAllNineChangesAndItsPagesBack) {
  InstallPatches();
  EXPECT_EQ(0x1FFu, ChangedSites());
  EXPECT_EQ(0x60, reinterpret_cast<const uint8_t*>(HostSites[8].site)[2]) << "cmp esi, 96";
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(0xE8, *reinterpret_cast<const uint8_t*>(HostSites[i].site)) << i << ": the opcode stays";
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(before[i], Protection(HostSites[i].site)) << i;
  EXPECT_EQ(18, ProtectCalls) << "each site made writable once and put back once";
}

TEST_F(PatchPass, APageThatRefusesLeavesEveryByteAndEveryPageAsItWas) {
  struct Case {
    int refused;
    const char* why;
  } cases[] = {
      {8, "the last site: eight pages were already made writable"},
      {0, "the first site: nothing was made writable yet"},
      {4, "a site whose page the site before it shares"},
  };
  for (const Case& c : cases) {
    RefusedSite = HostSites[c.refused].site;
    InstallPatches();
    EXPECT_EQ(0u, ChangedSites()) << c.why;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(before[i], Protection(HostSites[i].site)) << c.why << ", site " << i;
  }
}

}  // namespace
