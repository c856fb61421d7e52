// Reads the built plug-in DLL as a file and checks what the loader will see:
// no exports, imports from system DLLs only, no TLS, no C runtime sections.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Set once by main before the tests run; each test reads the file afresh through its own PeFile.
std::string DllPath;

// Holds the file as it lies on disk, not as the loader maps it, so a relative virtual address must
// go through At before it can be read. The pointers and references handed out point into bytes and
// last only as long as the object.
class PeFile {
 public:
  explicit PeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  // A file that cannot be opened leaves bytes empty, so each test asserts this before it touches a
  // header.
  bool Loaded() const { return bytes.size() > sizeof(IMAGE_DOS_HEADER); }
  const IMAGE_NT_HEADERS32* Nt() const {
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
  }
  const IMAGE_DATA_DIRECTORY& Directory(int index) const { return Nt()->OptionalHeader.DataDirectory[index]; }
  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
    for (int i = 0; i < Nt()->FileHeader.NumberOfSections; ++i) {
      // A section name of exactly eight characters has no terminator, hence the bounded length.
      names.emplace_back(reinterpret_cast<const char*>(s[i].Name), strnlen(reinterpret_cast<const char*>(s[i].Name), 8));
    }
    return names;
  }
  // File bytes at a relative virtual address, or null.
  const uint8_t* At(uint32_t rva) const {
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
    for (int i = 0; i < Nt()->FileHeader.NumberOfSections; ++i) {
      // With VirtualAddress 0x2000, SizeOfRawData 0x400 and PointerToRawData 0x600, address 0x2010
      // is found at file offset 0x610, while 0x2400 is outside and gives null if no other section
      // holds it.
      if (rva >= s[i].VirtualAddress && rva < s[i].VirtualAddress + s[i].SizeOfRawData) {
        return bytes.data() + s[i].PointerToRawData + (rva - s[i].VirtualAddress);
      }
    }
    return nullptr;
  }
  std::vector<uint8_t> bytes;
};
}  // namespace

TEST(DllShape, IsA32BitDll) {
  PeFile pe(DllPath);
  ASSERT_TRUE(pe.Loaded()) << DllPath;
  // Nt reads the 32-bit header layout; a 64-bit file keeps its data directories at other offsets.
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, pe.Nt()->FileHeader.Machine);
  EXPECT_TRUE(pe.Nt()->FileHeader.Characteristics & IMAGE_FILE_DLL);
}

TEST(DllShape, ExportsNothing) {
  PeFile pe(DllPath);
  ASSERT_TRUE(pe.Loaded());
  const IMAGE_DATA_DIRECTORY& dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  // Having no export directory passes at once; a directory that is present must list no functions
  // and no names.
  if (dir.Size == 0) return;
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pe.At(dir.VirtualAddress));
  ASSERT_NE(nullptr, exports);
  EXPECT_EQ(0u, exports->NumberOfFunctions);
  EXPECT_EQ(0u, exports->NumberOfNames);
}

TEST(DllShape, ImportsOnlySystemDlls) {
  PeFile pe(DllPath);
  ASSERT_TRUE(pe.Loaded());
  const IMAGE_DATA_DIRECTORY& dir = pe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(0u, dir.Size);
  auto entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pe.At(dir.VirtualAddress));
  ASSERT_NE(nullptr, entry);
  int count = 0;
  // The descriptor table has no count of its own; an entry with a zero Name ends it.
  for (; entry->Name != 0; ++entry, ++count) {
    const char* name = reinterpret_cast<const char*>(pe.At(entry->Name));
    ASSERT_NE(nullptr, name);
    bool allowed = _stricmp(name, "kernel32.dll") == 0 || _stricmp(name, "user32.dll") == 0 ||
                   _stricmp(name, "msvcrt.dll") == 0;
    EXPECT_TRUE(allowed) << "imports " << name;
    // Nothing that allocates: the plug-in works from fixed tables only.
    auto thunk = reinterpret_cast<const IMAGE_THUNK_DATA32*>(pe.At(entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
    for (; thunk && thunk->u1.AddressOfData != 0; ++thunk) {
      // An import by ordinal has the top bit set and carries no name, so its value must not be
      // followed as an address.
      if (thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
      auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pe.At(thunk->u1.AddressOfData));
      std::string function = reinterpret_cast<const char*>(byName->Name);
      for (const char* allocator : {"HeapAlloc", "VirtualAlloc", "LocalAlloc", "GlobalAlloc", "malloc", "calloc",
                                    "realloc", "CreateThread", "TlsAlloc"}) {
        // One side is a std::string, so this compares text, whole and case-sensitive: HeapAlloc
        // fails, HeapFree passes.
        EXPECT_NE(allocator, function) << name;
      }
    }
  }
  // A table holding only its end marker would otherwise pass with nothing checked.
  EXPECT_GE(count, 1);
}

TEST(DllShape, NoThreadLocalStorageNorRuntimeSections) {
  PeFile pe(DllPath);
  ASSERT_TRUE(pe.Loaded());
  EXPECT_EQ(0u, pe.Directory(IMAGE_DIRECTORY_ENTRY_TLS).Size);
  for (const std::string& name : pe.SectionNames()) {
    EXPECT_NE(".tls", name);
    EXPECT_NE(".CRT", name) << "C runtime initialisers";
  }
}

int main(int argc, char** argv) {
  // Takes GoogleTest's own flags out of argv first, so that argv[1] is the DLL path.
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: dll_shape_test <plug-in dll>\n");
    return 2;
  }
  DllPath = argv[1];
  return RUN_ALL_TESTS();
}
