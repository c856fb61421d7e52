// The one table of problem kinds and the one table of fact keys. The guide
// lists the codes and sentences under "Problem codes"; a test keeps the two
// in step. Each kind's words are made from the problem's own facts and, for
// a kind --fix can mend, from the fix the problem carries: the advice and
// the fix never disagree.
#include "tools/inspect/problem_table.h"

#include "tools/inspect/fact_words.h"
#include "tools/inspect/report.h"

namespace {

// What --fix does about a problem, or, where it leaves it, why and what
// the author can do instead (`wayOut`, empty when nothing needs saying).
std::string Advice(const ProblemFix& fix, const std::string& does, const std::string& wayOut) {
  // A certain fix wins over everything else: `why` and `wayOut` are not looked at. `does` must be
  // a verb phrase that completes the command, so "takes them off" gives "palring-inspect --fix
  // takes them off".
  if (fix.certain) return "palring-inspect --fix " + does;
  // A fix that is not certain but says why yields the reason first and the way out after a
  // semicolon, the semicolon only when there is a way out to follow it.
  if (!fix.why.empty()) return "--fix leaves it: " + fix.why + (wayOut.empty() ? "" : "; " + wayOut);
  // With neither a certain fix nor a reason, --fix is not mentioned at all. The result may then be
  // empty, and callers hand it to InParentheses so that no empty brackets are left behind.
  return wayOut;
}

// Gives the three numbers bare, such as "12, 0, 3". The caller adds the brackets, because the
// dark-ring message puts two colours inside one pair.
std::string Rgb(const SwatchColour& swatch) {
  return std::to_string(swatch.rgb[0]) + ", " + std::to_string(swatch.rgb[1]) + ", " + std::to_string(swatch.rgb[2]);
}

// Brings its own leading space, so a caller appends it directly to a sentence; empty text adds
// neither space nor brackets.
std::string InParentheses(const std::string& text) { return text.empty() ? "" : " (" + text + ")"; }

// Line, Entry and Image have the exact signature of ProblemRow::words, so a row can name one of
// them directly when the sentence needs no advice after it. Rows with advice call them first and
// append to the result.
std::string Line(const Problem& problem) { return LineSubject(problem.about) + " " + LineSentence(problem.about); }
std::string Entry(const Problem& problem) { return Key(problem.entry.number) + " " + EntryReason(problem.entry); }
std::string Image(const Problem& problem) {
  return "the image " + problem.image.file + " is not drawn: " + ImageReason(problem.image);
}

// Adds the rename to a key problem's sentence. `certain` is the caller's wording for a certain fix
// only; an uncertain one drops it and gives the reason and a manual remedy instead. Any mend other
// than KeyRenamed adds nothing, so the line's sentence then stands alone.
std::string Renamed(const Problem& problem, const std::string& certain) {
  if (problem.fix.kind != MendKind::KeyRenamed) return "";
  if (problem.fix.certain) return "; " + certain + " (palring-inspect --fix renames it)";
  return "; --fix leaves it: " + problem.fix.why + " (give this line a free number)";
}

std::string Converted(const Problem& problem) {
  // The quotes around the file name keep a name with spaces a single argument when the command is
  // pasted into a shell. OUT.act is left for the author to replace.
  const std::string convert =
      "palring-inspect --convert \"" + problem.entry.file + "\" OUT.act makes raw colours of it under another name";
  // A way out carried by the fix takes precedence over the general --convert command. Advice uses
  // either one only when the fix is not certain; a certain fix reads " (palring-inspect --fix
  // converts it)".
  return InParentheses(Advice(problem.fix, "converts it", problem.fix.wayOut.empty() ? convert : problem.fix.wayOut));
}

}  // namespace

// RowOf indexes this array by the enum's value, so a row must stand at its kind's place in
// ProblemKind. Order also decides between two root causes: bom-header precedes no-files-section,
// so the mark is named as the cause when both are found. The lambdas capture nothing, which lets
// them convert to the plain function pointer `words`; one that returns a bare literal must state
// `-> std::string`, or its deduced type would not match.
const ProblemRow ProblemRows[] = {
    {ProblemKind::NoDefinition, "no-definition", "the character's folder holds no definition file (.def)", nullptr,
     false, [](const Problem& problem) -> std::string {
       // `names` is filled here when something is named like a definition but is a folder; the
       // bracket then explains why it did not count. With no names the sentence ends after "in the
       // folder".
       return "no definition file (.def) in the folder" +
              (problem.names.empty() ? std::string() : " (" + problem.names + ": a folder, not a file)");
     }},
    {ProblemKind::SeveralDefinitions, "several-definitions",
     "the folder holds several definition files; which one the game uses is not guessed", nullptr, false,
     [](const Problem& problem) {
       // With `definitions` 2 and `names` "a.def, b.def" this reads "2 definition files (a.def,
       // b.def): name the one the game uses". The names go in as one ready-made string, separators
       // included.
       return std::to_string(problem.definitions) + " definition files (" + problem.names +
              "): name the one the game uses";
     }},
    {ProblemKind::Unreadable, "unreadable", "the definition file cannot be found or read", nullptr, false,
     [](const Problem& problem) {
       // One kind covers two failures, told apart by `missingPath`: set, it is the path that was
       // not found; empty, the file could not be read.
       return problem.missingPath.empty() ? std::string("the definition file cannot be read")
                                          : "no such file or folder: " + problem.missingPath;
     }},
    {ProblemKind::NotADefinition, "not-a-definition",
     "the file given as the definition is a palette, an image or other binary data, not text", nullptr, false,
     [](const Problem& problem) {
       return "not a definition file: " + problem.whatItIs + " (name the character's .def)";
     }},
    {ProblemKind::CodePage, "code-page",
     "the folder or file name has letters outside the system's code page, which the game cannot open", nullptr, false,
     [](const Problem&) -> std::string { return "folder or file name outside the system's code page"; }},
    {ProblemKind::Utf16, "utf16",
     "the definition file is saved as UTF-16; the game reads 8-bit text and finds no key in it", nullptr, false,
     [](const Problem& problem) {
       // Both arms close the bracket opened before "save it", so a change to one needs the same in
       // the other. An uncertain fix needs a `why` here: unlike Advice, this wording has no branch
       // for an empty one.
       return "saved as UTF-16 (save it as ANSI or UTF-8 without a byte-order mark" +
              (problem.fix.certain ? std::string("; palring-inspect --fix does)")
                                   : "; --fix leaves it: " + problem.fix.why + ")");
     }},
    {ProblemKind::BomHeader, "bom-header",
     "a UTF-8 byte-order mark in front of the header (or the palette key) on line 1 hides it from the game",
     "the byte-order mark hides the header on line 1", false,
     [](const Problem& problem) {
       return std::string("UTF-8 byte-order mark hides the ") +
              (problem.markHides == MarkHides::PaletteKey ? "key" : "header") + " on line 1 ('" + problem.hiddenLine +
              "'" + (problem.markHides == MarkHides::HeaderOfNoFiles ? ", so no palette line is affected" : "") +
              "; save without the mark" +
              (problem.fix.certain ? "; palring-inspect --fix removes it)"
                                   : "; --fix leaves it: " + problem.fix.why + ")");
     }},
    {ProblemKind::Utf8Text, "utf-8-text",
     "the definition file is UTF-8 (with a byte-order mark or without) and has letters beyond ASCII outside its "
     "comments, which the game reads as other letters in the system's code page",
     nullptr, false,
     [](const Problem& problem) {
       // `marked` changes only the opening words; the effect on the letters is the same either
       // way. No way out is passed, so a fix that is neither certain nor explained leaves the
       // sentence without brackets.
       return std::string(problem.marked ? "UTF-8 with a byte-order mark" : "UTF-8 (no byte-order mark)") +
              ": the game reads its letters beyond ASCII as other letters in the system's code page" +
              InParentheses(Advice(problem.fix, "converts it to the code page", ""));
     }},
    {ProblemKind::NoFilesSection, "no-files-section",
     "no header line opens a files section ([Files]), so no palette key is read", "no header opens a files section",
     true,
     [](const Problem& problem) {
       const std::string line = std::to_string(problem.fix.line);
       return "no files section" +
              InParentheses(Advice(problem.fix,
                                   problem.fix.kind == MendKind::FilesHeader ? "writes line " + line + " as [Files]"
                                                                             : "adds [Files] above line " + line,
                                   ""));
     }},
    {ProblemKind::HeaderNearMiss, "header-near-miss",
     "a header looks like [Files] but does not open a files section, so the keys under it are not read", nullptr, false,
     [](const Problem& problem) {
       // Three endings are possible: "palring-inspect --fix writes it as [Files]", "--fix leaves
       // it: " with the reason and "; write [Files]", or just "write [Files]" when the fix says
       // nothing.
       return Line(problem) + InParentheses(Advice(problem.fix, "writes it as [Files]", "write [Files]"));
     }, RosterFold::CountFirstNamed, "palette line never read", "palette lines never read"},
    {ProblemKind::OutsideFiles, "outside-files", "a palN line stands outside any files section and is never read",
     nullptr, true, Line, RosterFold::CountFirstLine, "palette line outside a files section",
     "palette lines outside a files section"},
    {ProblemKind::KeyNearMiss, "key-near-miss",
     "a line starts with pal but names no palette (pal0, pal97, pal013, pal 14, palette16)", nullptr, false,
     [](const Problem& problem) { return Line(problem) + Renamed(problem, "write " + problem.fix.text); }},
    {ProblemKind::KeyTypo, "key-typo",
     "a key in a files section looks like a mistyped palette key (pla19, apl19, pl19) and names none", nullptr, false,
     [](const Problem& problem) {
       // Worded as a question, unlike the near-miss row's "write ...", because the key is only a
       // likely reading of a typo. The question appears only with a certain rename; Renamed drops
       // it otherwise.
       return Line(problem) + Renamed(problem, "did you mean " + Key(problem.about.palette) + "?");
     }},
    {ProblemKind::NoEquals, "no-equals", "a palN line has no '=' after its key and is skipped", nullptr, false,
     [](const Problem& problem) {
       // 0 in `meant` stands for no other key being meant, which is possible because pal0 names no
       // palette. With `palette` 1 and `meant` 14, both the question and the suggested line use
       // 14, so they cannot contradict each other; with `meant` 0 the question is left out and the
       // line uses 1.
       const int32_t key = problem.about.meant != 0 ? problem.about.meant : problem.about.palette;
       return Line(problem) + (problem.about.meant != 0 ? "; did you mean " + Key(key) + "?" : std::string()) +
              " (write " + Key(key) + " = file.act)";
     }},
    {ProblemKind::NoValue, "no-value", "a palN line has nothing after its '=' and is skipped", nullptr, false, Line},
    {ProblemKind::ValueTooLong, "value-too-long", "a value longer than 199 bytes is skipped", nullptr, false, Line},
    {ProblemKind::RepeatedKey, "repeated-key", "the same palN key further down is never read: the first one counts",
     nullptr, false, Line},
    {ProblemKind::PastLimit, "past-limit",
     "a files header, palN key or value lies past byte 65,535 (or crosses it), the last byte the game reads", nullptr,
     false, Line},
    {ProblemKind::QuotedValue, "quoted-value",
     "a value in quotes names no file: the quotes become part of the file name", nullptr, false,
     [](const Problem& problem) {
       // "them" and "it" have no noun of their own in the advice: they refer back to the quotes
       // and the value in Entry's sentence, so that sentence has to come first.
       return Entry(problem) + InParentheses(Advice(problem.fix, "takes them off", "write it without them"));
     }},
    {ProblemKind::FileMissing, "file-missing", "the file a palN line names does not exist", nullptr, false, Entry},
    {ProblemKind::FileIsFolder, "file-is-folder", "the path a palN line names is a folder", nullptr, false, Entry},
    {ProblemKind::FileUnopenable, "file-unopenable", "the file exists but cannot be opened (locked, or no permission)",
     nullptr, false, Entry},
    {ProblemKind::FileTooShort, "file-too-short",
     "the file has fewer than 768 bytes, so the game treats the palette as absent", nullptr, false, Entry},
    {ProblemKind::WrongFormat, "wrong-format",
     "the file is a text palette, a RIFF palette or an image, not raw colours: convert it", nullptr, false,
     [](const Problem& problem) { return Entry(problem) + Converted(problem); }, RosterFold::FixedTogether,
     "palette file in another format", "palette files in another format", "converts"},
    {ProblemKind::NotAPalette, "not-a-palette",
     "the file is no palette at all (an image of another kind, an archive, a document, a program or text): the game "
     "would read its first 768 bytes as colours",
     nullptr, false,
     [](const Problem& problem) {
       // The remedy is fixed text and does not consult the fix, since a file that is no palette
       // holds no colours to convert.
       return Entry(problem) + " (save the palette as raw colours, 768 bytes, or in a palette format, and name that file)";
     }},
    {ProblemKind::NotOpened, "not-opened",
     "the game does not open the file a line names (a value starting with two separators)", nullptr, false, Entry},
    {ProblemKind::SameFile, "same-file",
     "two palN lines name the same file, so two slots of the ring show the same palette", nullptr, false,
     [](const Problem& problem) {
       // The problem is told from the side of `entry`; `otherPalette` and `otherLine` only point
       // to its partner. The row's Twin mark still frames both palettes in the pictures.
       return Key(problem.entry.number) + " names the same file as " + Key(problem.otherPalette) + " (line " +
              std::to_string(problem.otherLine) + ")";
     }, RosterFold::Each, nullptr, nullptr, nullptr, PictureMark::Twin},
    {ProblemKind::SameColours, "same-colours",
     "two palN lines name files with the same 768 bytes of colours, so two slots look the same", nullptr, false,
     [](const Problem& problem) {
       return Key(problem.entry.number) + " has the same colours as " + Key(problem.otherPalette) + " (line " +
              std::to_string(problem.otherLine) + "): the two slots look alike";
     }, RosterFold::Each, nullptr, nullptr, nullptr, PictureMark::Twin},
    {ProblemKind::DarkRingColours, "dark-ring-colours",
     "the two colours the ring shows for a palette are both so near black that its slot looks like one with nothing "
     "to choose",
     nullptr, false,
     [](const Problem& problem) {
       const SwatchColour& firstSwatch = problem.ring[0];
       const SwatchColour& secondSwatch = problem.ring[1];
       // `onceConverted` changes the sentence in two places that must agree: "will show" needs the
       // later "once --fix converts it". For colours 3 and 7 of a palette read as it stands the
       // middle reads "shows colours 3 and 7 in the ring (0, 0, 0 and 2, 2, 2)", numbers and
       // values in the same order.
       return Key(problem.entry.number) + (problem.onceConverted ? " will show" : " shows") + " colours " +
              std::to_string(firstSwatch.index) + " and " + std::to_string(secondSwatch.index) + " in the ring (" +
              Rgb(firstSwatch) + " and " + Rgb(secondSwatch) + ")" + (problem.onceConverted ? " once --fix converts it" : "") +
              ": its slot looks empty (give those colours brightness, or list a brighter palette first)";
     },
     RosterFold::CountLines, "palette whose ring colours look empty, near black",
     "palettes whose ring colours look empty, near black", nullptr, PictureMark::DarkSlot},
    {ProblemKind::ImageUnreadable, "image-unreadable",
     "the image to draw in every palette is missing, damaged or of a kind the inspector does not read", nullptr, false,
     Image},
    {ProblemKind::ImageNotIndexed, "image-not-indexed",
     "the image's pixels are colours, not colour numbers into a palette: save it as 8-bit indexed", nullptr, false,
     Image},
    {ProblemKind::ImageTooManyColours, "image-too-many-colours",
     "the image holds more colours than the 256 of a palette: use one of the character's sprites", nullptr, false,
     Image},
    {ProblemKind::PicturesNotWritten, "pictures-not-written",
     "the pictures could not be written (the folder cannot be made, or the disk is full)", nullptr, false,
     [](const Problem& problem) { return "could not write the previews to " + problem.picturesFolder; }},
    {ProblemKind::UnusedSilence, "unused-silence",
     "a line's '; palring-inspect: ignore CODE' silences nothing on that line (no such problem there, or no such "
     "code)",
     nullptr, false,
     [](const Problem& problem) {
       // Exists only because KindNamed needs somewhere to write. It stays uninitialised when the
       // code is unknown, so only the returned bool may be used below.
       ProblemKind kind;
       // Separates a misplaced code from a misspelt one: "file-missing" is a known code, so no
       // such problem is on this line, while "file-mising" matches no row and is reported as a
       // code no problem has.
       return "'ignore " + problem.silencedCode + "' silences nothing on this line" +
              (KindNamed(problem.silencedCode, &kind) ? " (no " + problem.silencedCode + " problem is here)"
                                                : std::string(" (no problem has that code)"));
     }},
};
// Counted from the array, 34 rows at present, so a new row is included without editing a number.
// The extern declaration in problems.h gives this constant external linkage; a namespace-scope
// const would otherwise be private to this file.
const int ProblemKindCount = sizeof ProblemRows / sizeof ProblemRows[0];

// A linear search for an exact, case-sensitive match. `kind` must point to a variable; it is
// written only on success and keeps its old value when false is returned.
bool KindNamed(const std::string& code, ProblemKind* kind) {
  for (int k = 0; k < ProblemKindCount; ++k) {
    if (code != ProblemRows[k].code) continue;
    *kind = ProblemRows[k].kind;
    return true;
  }
  return false;
}

// A direct index without a range check: FileMissing has the value 19 and so takes the twentieth
// row. A row inserted out of enum order would shift those after it and give kinds another kind's
// code and words.
const ProblemRow& RowOf(ProblemKind kind) { return ProblemRows[static_cast<int32_t>(kind)]; }
const char* CodeOf(ProblemKind kind) { return RowOf(kind).code; }

// The KeyOf overloads leave out a `default`, so a compiler that checks switches over enums can
// point to a value added without a string. The return after the switch covers a number outside the
// enum, which an int32_t enum can hold. The strings are literals: callers never free them.
const char* KeyOf(PaletteState state) {
  switch (state) {
    case PaletteState::Loaded: return "loaded";
    // These are states, not problem codes: "missing" here goes with the code "file-missing", and
    // "too-short" with "file-too-short". Changing one side does not change the other.
    case PaletteState::Missing: return "missing";
    case PaletteState::TooShort: return "too-short";
    case PaletteState::Folder: return "folder";
    case PaletteState::Unopenable: return "unopenable";
    case PaletteState::WrongFormat: return "wrong-format";
    case PaletteState::NotAPalette: return "not-a-palette";
    case PaletteState::NotRead: return "not-read";
  }
  return "";
}

const char* KeyOf(ImageState state) {
  switch (state) {
    // Having no image is not an error, and the empty string keeps it apart from "missing", where
    // an image was expected.
    case ImageState::None: return "";
    case ImageState::Drawn: return "drawn";
    case ImageState::Missing: return "missing";
    case ImageState::NotIndexed: return "not-indexed";
    case ImageState::TooManyColours: return "too-many-colours";
    case ImageState::Unreadable: return "unreadable";
  }
  return "";
}

const char* KeyOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Unread: return "";
    case TextEncoding::EightBit: return "8-bit";
    case TextEncoding::Utf8: return "utf-8";
    case TextEncoding::Utf8Mark: return "utf-8-bom";
    case TextEncoding::Utf16: return "utf-16";
  }
  return "";
}

// Some fates share their spelling with a problem code, such as "outside-files" and "no-equals",
// but others do not: "near-miss-key" against "key-near-miss", "typo-key" against "key-typo". A
// fate therefore cannot be passed to KindNamed in place of a code.
const char* KeyOf(LineFate fate) {
  switch (fate) {
    case LineFate::OpensFiles: return "opens-files";
    case LineFate::ClosesFiles: return "closes-files";
    case LineFate::NotAFilesHeader: return "not-a-files-header";
    // The listing separates lying past the limit, crossing it and being cut short by it, while the
    // past-limit row's sentence speaks of past and crossing together.
    case LineFate::PastLimit: return "past-limit";
    case LineFate::CrossesLimit: return "crosses-limit";
    case LineFate::CutShort: return "cut-short";
    case LineFate::NearMissKey: return "near-miss-key";
    case LineFate::UnderNearMissHeader: return "under-near-miss-header";
    case LineFate::OutsideFiles: return "outside-files";
    case LineFate::NoEquals: return "no-equals";
    case LineFate::NoValue: return "no-value";
    case LineFate::ValueTooLong: return "value-too-long";
    case LineFate::RepeatedKey: return "repeated-key";
    case LineFate::TypoKey: return "typo-key";
    case LineFate::OtherKey: return "other-key";
    case LineFate::PaletteLine: return "palette-line";
  }
  return "";
}

const char* KeyOf(FixOutcome outcome) {
  switch (outcome) {
    case FixOutcome::Fixed: return "fixed";
    case FixOutcome::FixedWithProblemsLeft: return "fixed-with-problems-left";
    case FixOutcome::NothingToFix: return "nothing-to-fix";
    case FixOutcome::NothingItCanMend: return "nothing-it-can-mend";
    case FixOutcome::NotFixed: return "not-fixed";
  }
  return "";
}

const char* KeyOf(CharacterVerdict verdict) {
  switch (verdict) {
    case CharacterVerdict::Ok: return "ok";
    case CharacterVerdict::Problems: return "problems";
    // Verdict strings contain spaces, unlike the hyphenated keys of the other enums. NotFixed is
    // "not fixed" here but "not-fixed" as a FixOutcome, so a reader of both must compare each with
    // its own spelling.
    case CharacterVerdict::CannotBeChecked: return "cannot be checked";
    case CharacterVerdict::NotFixed: return "not fixed";
  }
  return "";
}

const char* KeyOf(FixRefusal refusal) {
  switch (refusal) {
    case FixRefusal::None: return "";
    // The same word is also an ImageState key and a problem code, so the string alone does not say
    // which of them it came from; the field that holds it does.
    case FixRefusal::Unreadable: return "unreadable";
    case FixRefusal::Names: return "names";
    case FixRefusal::Changed: return "changed";
    case FixRefusal::NotWritten: return "not-written";
    case FixRefusal::Outside: return "outside";
    case FixRefusal::NoFolder: return "no-folder";
  }
  return "";
}

// These strings name the finished change rather than the enumerator, such as
// "byte-order-mark-removed" for ByteOrderMark, so they cannot be derived from the enum's names.
const char* KeyOf(MendKind kind) {
  switch (kind) {
    case MendKind::None: return "";
    case MendKind::Utf16ToCodePage: return "utf16-to-8-bit";
    case MendKind::ByteOrderMark: return "byte-order-mark-removed";
    case MendKind::Utf8ToCodePage: return "utf8-to-8-bit";
    case MendKind::FilesHeader: return "files-header";
    case MendKind::FilesHeaderAdded: return "files-header-added";
    case MendKind::KeyRenamed: return "key-renamed";
    case MendKind::Unquoted: return "unquoted";
    case MendKind::Converted: return "converted";
    case MendKind::Added: return "added";
  }
  return "";
}
