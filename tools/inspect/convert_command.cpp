// The converter's one line: what was written, or why nothing was.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/files/files.h"
#include "tools/inspect/convert_command.h"
#include "tools/inspect/fact_words.h"
#include "tools/inspect/report.h"
#include "tools/inspect/views.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// Turns one palette or image file into raw colours in a new file and sums up the outcome as one
// sentence with an exit code. ConvertCommand hands the paths to Convert, which reads the input,
// checks that the output may be written, converts in memory, and touches the disk only once it has
// colours to store. Every outcome comes back as a Said, so the text and JSON forms share one
// message and one code.
constexpr uint64_t MaxInputBytes = 64u << 20;

// What --convert says, with the code of the problem the check gives the
// same file (none where the check has no such problem).
struct Said {
  int code;
  std::string line;
  // False for success, for an existing output and for a failed write: these say nothing about the
  // input file. `problem` then holds just its default and must not be reported.
  bool hasProblem = false;
  ProblemKind problem = ProblemKind::Unreadable;
};

Said Refused(int code, const std::string& line, ProblemKind problem) { return Said{code, line, true, problem}; }

// Why an input gives no colours before any are looked for; empty when its
// bytes are in `bytes`.
std::string ReadInput(const std::wstring& path, const std::string& name, std::vector<uint8_t>* bytes,
                      ProblemKind* problem) {
  // No palette or image of a palette's kind comes near the cap: a larger
  // file is named by its start.
  FileRead read = ReadWhole(path, MaxInputBytes);
  // Swapped rather than copied, as the buffer can be tens of megabytes, and done before the
  // outcome is looked at.
  bytes->swap(read.bytes);
  *problem = ProblemKind::FileUnopenable;
  // The cases that set no problem, NotOpened and NotRead, keep the FileUnopenable stored just
  // above.
  switch (read.outcome) {
    case ReadOutcome::Missing: *problem = ProblemKind::FileMissing; return "no such file: " + name;
    case ReadOutcome::Folder: *problem = ProblemKind::FileIsFolder; return name + " is a folder, not a palette file";
    case ReadOutcome::NotOpened: return name + " cannot be opened (another program may hold it)";
    case ReadOutcome::Device: *problem = ProblemKind::NotOpened; return name + " names a device, not a file";
    case ReadOutcome::NotRead: return name + " cannot be read";
    case ReadOutcome::Read: break;
  }
  *problem = ProblemKind::WrongFormat;
  const uint64_t size = read.size;
  // A file of exactly 67,108,864 bytes still passes. Beyond that, `size` is the length on disk
  // while `bytes` holds the start alone, so the message below takes its figure from `size`.
  if (size <= MaxInputBytes) return "";
  const PaletteFileKind kind = ClaimedPaletteKind(bytes->data(), bytes->size());
  const std::string what = kind == PaletteFileKind::Raw ? std::string("a file of no palette's kind")
                                                        : std::string("the start of ") + PaletteKindName(kind);
  // The shift rounds down to whole mebibytes: 100,000,000 bytes is given as 95 MB.
  return name + " is " + what + ", " + std::to_string(size >> 20) + " MB: far larger than any palette (768 bytes)";
}

// What the conversion did, in the one line it prints.
Said Convert(const std::wstring& in, const std::wstring& out, bool replace) {
  const std::string inName = OneSeparator(Utf8(in)), outName = OneSeparator(Utf8(out));
  std::vector<uint8_t> bytes;
  // Left unset here because ReadInput stores a value on each of its paths; it means something only
  // when `unread` is not empty.
  ProblemKind unreadBecause;
  const std::string unread = ReadInput(in, inName, &bytes, &unreadBecause);
  if (!unread.empty()) return Refused(ExitUnreadable, "not converted: " + unread, unreadBecause);
  // Tested after the input is read, so a bad input is reported even when the output exists too,
  // and before any conversion work is spent.
  if (Exists(out) && !replace) {
    return Said{ExitUsage, outName + " already exists; nothing written (add --force to replace it)"};
  }
  PaletteConversion conversion{};
  ConvertPaletteFile(bytes.data(), bytes.size(), &conversion);
  const std::string kind = PaletteKindName(conversion.kind);
  switch (conversion.result) {
    case ConversionResult::TrueColour:
    case ConversionResult::NoColourTable:
    case ConversionResult::TooManyColours:
    case ConversionResult::Damaged:
      // These four are recognised formats whose colours cannot be taken, so the message gives both
      // the reason and what the author can do, and the next case gives no such advice.
      return Refused(ExitProblems,
                     "not converted: " + inName + " is " + kind + ": " + NoConversionWhy(conversion) + "; " +
                         NoConversionWayOut(conversion.result),
                     ProblemKind::WrongFormat);
    case ConversionResult::NotAPalette:
      // The byte count is the whole file's, since anything over the cap was refused earlier. Text
      // gets no "not a palette" because its kind name already says so.
      return Refused(ExitProblems,
                     "not converted: " + inName + " is " + kind +
                         (conversion.kind == PaletteFileKind::Text ? "" : ", not a palette") + " (" +
                         std::to_string(bytes.size()) + " bytes); nothing written",
                     ProblemKind::NotAPalette);
    case ConversionResult::TooShort:
      return Refused(ExitProblems,
                     "not converted: " + inName + " is " + std::to_string(bytes.size()) +
                         " bytes of no known kind; a raw palette is 768 bytes",
                     ProblemKind::FileTooShort);
    case ConversionResult::Converted:
    case ConversionResult::AlreadyRaw:
      break;
  }
  // Its folder made first, as --png makes the pictures' folders.
  const std::wstring outFolder = FolderPart(out);
  // An output named without a folder has an empty folder part and needs none made. Waiting until
  // here means a refused input leaves no new folders behind.
  if (!outFolder.empty() && !MakeFolders(outFolder)) {
    return Said{ExitPreviewFailed, "not converted: the folder of " + outName + " cannot be made"};
  }
  // `sizeof` gives the number of bytes to write, so `palette` has to remain an array member; as a
  // pointer it would give the pointer's size.
  const bool written = replace ? WriteWhole(out, conversion.palette, sizeof conversion.palette)
                               : WriteNew(out, conversion.palette, sizeof conversion.palette, false);
  if (!written) {
    return Said{ExitPreviewFailed, "not converted: " + outName + " cannot be written"};
  }
  if (conversion.result == ConversionResult::AlreadyRaw) {
    return Said{ExitClean, "copied: " + inName + " is already " + kind + "; its first 768 bytes are in " + outName};
  }
  const std::string colours = std::to_string(conversion.colours);
  // Colours count from 0, so the number of colours is also the index of the first padded one: 16
  // colours are reported with 16-255 black.
  if (conversion.colours < 256) {
    return Said{ExitClean, "converted: " + inName + " (" + kind + ", " + colours + " colours) to " + outName +
                               ", 768 bytes of raw colours; colours " + colours + "-255 are black (padding)"};
  }
  return Said{ExitClean, "converted: " + inName + " (" + kind + ", 256 colours) to " + outName +
                             ", 768 bytes of raw colours"};
}

}  // namespace

int ConvertCommand(const std::wstring& in, const std::wstring& out, bool replace, bool json) {
  const Said said = Convert(in, out, replace);
  if (json) {
    // The same line for scripts, beside what was asked and the exit code.
    nlohmann::ordered_json doc;
    doc["schema"] = "palring-inspect";
    doc["version"] = JsonSchemaVersion;
    doc["exitCode"] = said.code;
    // A list of pairs that each start with a string becomes a JSON object. `code` is null when the
    // outcome has no problem, so scripts find the key in every document.
    doc["convert"] = {{"input", OneSeparator(Utf8(in))},
                      {"output", OneSeparator(Utf8(out))},
                      {"written", said.code == ExitClean},
                      {"code", said.hasProblem ? nlohmann::ordered_json(CodeOf(said.problem)) : nlohmann::ordered_json()},
                      {"message", said.line}};
    // With the default handler, dump throws on a string that is not valid UTF-8; `replace` puts a
    // replacement character there, so the document is still printed.
    std::printf("%s\n", doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  } else if (said.code == ExitUsage) {
    // Only the refusal to overwrite goes to stderr. Other refusals and failed writes are results
    // and go to stdout, as JSON does for every code.
    std::fprintf(stderr, "palring-inspect: %s\n", said.line.c_str());
  } else {
    // The problem's code where the check has one for the file, as its
    // path:line: lines give it.
    const std::string head = "not converted: ";
    // The code is slipped into the fixed opening: "not converted: a.txt is ..." becomes "not
    // converted (CODE): a.txt is ...". The prefix is compared first because substr would otherwise
    // cut 15 characters off a differently worded line.
    const std::string line = said.hasProblem && said.line.compare(0, head.size(), head) == 0
                                 ? "not converted (" + std::string(CodeOf(said.problem)) + "): " +
                                       said.line.substr(head.size())
                                 : said.line;
    std::printf("%s\n", line.c_str());
  }
  return said.code;
}
