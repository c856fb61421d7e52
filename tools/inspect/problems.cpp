// The guide lists these sentences under "Problem codes"; a test keeps the two
// in step.
#include "tools/inspect/problems.h"

using namespace ProblemCode;

// Each row pairs a code with its general sentence; nothing here depends on a particular problem's
// facts. The rows run from the folder and definition file, through the header and key lines, to
// the palette files, the image and the written pictures. The limits are exact: a value of 199
// bytes is accepted and one of 200 is skipped, and a file of 768 bytes is long enough, being 256
// colours of three bytes each, while 767 is too short.
const ProblemKind ProblemKinds[] = {
    {NoDefinition, "the character's folder holds no definition file (.def)"},
    {SeveralDefinitions, "the folder holds several definition files; which one the game uses is not guessed"},
    {Unreadable, "the definition file cannot be found or read"},
    {NotADefinition, "the file given as the definition is a palette, an image or other binary data, not text"},
    {CodePage, "the folder or file name has letters outside the system's code page, which the game cannot open"},
    {Utf16, "the definition file is saved as UTF-16; the game reads 8-bit text and finds no key in it"},
    {BomHeader, "a UTF-8 byte-order mark in front of the header on line 1 hides that header from the game"},
    {NoFilesSection, "no header line opens a files section ([Files]), so no palette key is read"},
    {HeaderNearMiss, "a header looks like [Files] but does not open a files section, so the keys under it are not read"},
    {OutsideFiles, "a palN line stands outside any files section and is never read"},
    {KeyNearMiss, "a line starts with pal but names no palette (pal0, pal97, pal013, pal 14, palette16)"},
    {KeyTypo, "a key in a files section looks like a mistyped palette key (pla19, apl19, pl19) and names none"},
    {NoEquals, "a palN line has no '=' after its key and is skipped"},
    {NoValue, "a palN line has nothing after its '=' and is skipped"},
    {ValueTooLong, "a value longer than 199 bytes is skipped"},
    {RepeatedKey, "the same palN key further down is never read: the first one counts"},
    {PastLimit, "a files header, palN key or value lies past byte 65,535 (or crosses it), the last byte the game reads"},
    {QuotedValue, "a value in quotes names no file: the quotes become part of the file name"},
    {FileMissing, "the file a palN line names does not exist"},
    {FileIsFolder, "the path a palN line names is a folder"},
    {FileUnopenable, "the file exists but cannot be opened (locked, or no permission)"},
    {FileTooShort, "the file has fewer than 768 bytes, so the game treats the palette as absent"},
    {WrongFormat, "the file is a text palette, a RIFF palette or an image, not raw colours: convert it"},
    {NotOpened, "the game does not open the file a line names (a value starting with two separators)"},
    {SameFile, "two palN lines name the same file, so two slots of the ring show the same palette"},
    {SameColours, "two palN lines name files with the same 768 bytes of colours, so two slots look the same"},
    {ImageUnreadable, "the image to draw in every palette is missing, damaged or of a kind the inspector does not read"},
    {ImageNotIndexed, "the image's pixels are colours, not colour numbers into a palette: save it as 8-bit indexed"},
    {ImageTooManyColours, "the image holds more colours than the 256 of a palette: use one of the character's sprites"},
    {PicturesNotWritten, "the pictures could not be written (the folder cannot be made, or the disk is full)"},
};
// The array's size in bytes divided by that of one row, which gives 30 for the rows above. It must
// stand after the array and in the same file, because sizeof needs the complete array type. A loop
// over the rows runs from 0 to one below this count. Adding or removing a row changes the result
// at the next build, with no number to edit by hand.
const int ProblemKindCount = sizeof ProblemKinds / sizeof ProblemKinds[0];
