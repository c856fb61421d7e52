/*
 * Makes the sample characters on disk: for each table entry with a folder, a definition file and
 * palettes, some left out or cut short. WriteSamples builds the definition text in memory and
 * takes each palette's bytes from SamplePalette, which computes them from sample index and palette
 * number alone, so every run gives the same colours. After the first failure nothing more is
 * written.
 */
#include "tools/demo/samples.h"

#include <cstdio>

#include "tools/files/files.h"

// The order matters: SampleIndex in demo.h, the branches of WriteSamples and the hue shift in
// SamplePalette go by index. In 0xf7f bit 7 is clear, which is host palette 8.
const SampleCharacter Samples[SampleCount] = {
    {"TWELVE", "twelve", "twelve.def", 0xfff},  // the twelve host palettes, each with a file
    {"GAPS", "gaps", "gaps.def", 0xf7f},        // three pages with gaps; host palette 8 is missing
    {"FULL", "full", "full.def", 0xfff},        // all 96
    {"PLAIN", "", "", 0x007},                   // no definition file: three host palettes, grey swatches
};

namespace {

// Full-strength colour at an angle; the double remainder also brings negative angles into 0 to
// 359. At 37 degrees x is 37 * 255 / 60 = 157, giving red 255, green 157, blue 0.
void Hue(int degrees, int* red, int* green, int* blue) {
  const int hue = ((degrees % 360) + 360) % 360, x = (hue % 60) * 255 / 60;
  switch (hue / 60) {
    case 0: *red = 255, *green = x, *blue = 0; break;
    case 1: *red = 255 - x, *green = 255, *blue = 0; break;
    case 2: *red = 0, *green = 255, *blue = x; break;
    case 3: *red = 0, *green = 255 - x, *blue = 255; break;
    case 4: *red = x, *green = 0, *blue = 255; break;
    default: *red = 255, *green = 0, *blue = 255 - x; break;
  }
}

bool WriteSampleFile(const std::string& path, const std::string& bytes) {
  return WriteWhole(Wide(path), bytes.data(), bytes.size());
}

std::string PaletteName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "pal/%02d.act", number);
  return name;
}

}  // namespace

// 256 entries of three bytes, red first. Shade runs from 40 to 190, which puts ramp channels
// between 30 and 125. Entries 200 and 120 must be set after the loop, or it would overwrite them.
std::string SamplePalette(int sample, int number) {
  std::string palette(768, '\0');
  int red, green, blue;
  Hue(number * 37 + sample * 90, &red, &green, &blue);
  int cr, cg, cb;
  Hue(number * 37 + sample * 90 + 150, &cr, &cg, &cb);
  for (int i = 0; i < 256; ++i) {
    // A soft ramp of the main hue: never as vivid as the two swatch entries.
    const int shade = 40 + i * 150 / 255;
    palette[3 * i] = static_cast<char>((red * shade / 255 + 60) / 2);
    palette[3 * i + 1] = static_cast<char>((green * shade / 255 + 60) / 2);
    palette[3 * i + 2] = static_cast<char>((blue * shade / 255 + 60) / 2);
  }
  palette[3 * 200] = static_cast<char>(red), palette[3 * 200 + 1] = static_cast<char>(green),
              palette[3 * 200 + 2] = static_cast<char>(blue);
  palette[3 * 120] = static_cast<char>(cr), palette[3 * 120 + 1] = static_cast<char>(cg),
              palette[3 * 120 + 2] = static_cast<char>(cb);
  return palette;
}

bool WriteSamples(const std::string& folder) {
  bool ok = MakeFolders(Wide(folder));
  for (int s = 0; s < SampleCount; ++s) {
    const SampleCharacter& sample = Samples[s];
    if (*sample.folder == 0) continue;
    const std::string dir = folder + "/" + sample.folder;
    ok = ok && MakeFolders(Wide(dir + "/pal"));
    std::string def = std::string("; sample character for the palette ring demo\n[Info]\nname = ") + sample.name + "\n";
    auto key = [](int number, const std::string& value) {
      return "pal" + std::to_string(number) + " = " + value + "\n";
    };
    if (s == 0) {
      def += "\n[Files]\n";
      for (int n = 1; n <= 12; ++n) def += key(n, PaletteName(n));
      for (int n = 1; n <= 12; ++n) ok = ok && WriteSampleFile(dir + "/" + PaletteName(n), SamplePalette(s, n));
    } else if (s == 1) {
      // Pages 1 to 3 with gaps: 15 is named but missing, 16 is too short,
      // 40 stands outside the files section, and 14 is named twice.
      def += "pal40 = pal/40.act   ; not in a files section: never read\n\n[Files]\n";
      for (int n = 1; n <= 12; ++n) def += key(n, PaletteName(n));
      const int extra[] = {14, 15, 16, 17, 20, 25, 30, 33};
      for (int number : extra) def += key(number, PaletteName(number));
      def += "pal14 = pal/other.act   ; the first pal14 wins\n";
      for (int n = 1; n <= 33; ++n) {
        // These are the numbers in extra without 15; one added there needs adding here to get a
        // file.
        if (n > 12 && n != 14 && n != 16 && n != 17 && n != 20 && n != 25 && n != 30 && n != 33) continue;
        std::string bytes = SamplePalette(s, n);
        // Of 768 bytes 500 remain: entry 120 survives, entry 200, at byte 600, is cut off.
        if (n == 16) bytes.resize(500);
        ok = ok && WriteSampleFile(dir + "/" + PaletteName(n), bytes);
      }
      ok = ok && WriteSampleFile(dir + "/" + PaletteName(40), SamplePalette(s, 40));
    } else {
      def += "\n[Files]\n";
      for (int n = 1; n <= 96; ++n) def += key(n, PaletteName(n));
      for (int n = 1; n <= 96; ++n) ok = ok && WriteSampleFile(dir + "/" + PaletteName(n), SamplePalette(s, n));
    }
    // Keep this last: HasSamples in main.cpp looks only for definitions, so a first run that fails
    // among the palettes leaves none and is not taken for complete.
    ok = ok && WriteSampleFile(dir + "/" + sample.definition, def);
  }
  return ok;
}
