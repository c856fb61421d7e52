#include "tools/demo/samples.h"

#include <cstdio>

#include "tools/files/files.h"

const SampleCharacter Samples[SampleCount] = {
    {"TWELVE", "twelve", "twelve.def", 0xfff},  // the twelve host palettes, each with a file
    {"GAPS", "gaps", "gaps.def", 0xf7f},        // three pages with gaps; host palette 8 is missing
    {"FULL", "full", "full.def", 0xfff},        // all 96
    {"PLAIN", "", "", 0x007},                   // no definition file: three host palettes, grey swatches
};

namespace {

void Hue(int degrees, int* r, int* g, int* b) {
  const int h = ((degrees % 360) + 360) % 360, x = (h % 60) * 255 / 60;
  switch (h / 60) {
    case 0: *r = 255, *g = x, *b = 0; break;
    case 1: *r = 255 - x, *g = 255, *b = 0; break;
    case 2: *r = 0, *g = 255, *b = x; break;
    case 3: *r = 0, *g = 255 - x, *b = 255; break;
    case 4: *r = x, *g = 0, *b = 255; break;
    default: *r = 255, *g = 0, *b = 255 - x; break;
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

std::string SamplePalette(int sample, int number) {
  std::string p(768, '\0');
  int r, g, b;
  Hue(number * 37 + sample * 90, &r, &g, &b);
  int cr, cg, cb;
  Hue(number * 37 + sample * 90 + 150, &cr, &cg, &cb);
  for (int i = 0; i < 256; ++i) {
    // A soft ramp of the main hue: never as vivid as the two swatch entries.
    const int k = 40 + i * 150 / 255;
    p[3 * i] = static_cast<char>((r * k / 255 + 60) / 2);
    p[3 * i + 1] = static_cast<char>((g * k / 255 + 60) / 2);
    p[3 * i + 2] = static_cast<char>((b * k / 255 + 60) / 2);
  }
  p[3 * 200] = static_cast<char>(r), p[3 * 200 + 1] = static_cast<char>(g), p[3 * 200 + 2] = static_cast<char>(b);
  p[3 * 120] = static_cast<char>(cr), p[3 * 120 + 1] = static_cast<char>(cg), p[3 * 120 + 2] = static_cast<char>(cb);
  return p;
}

bool WriteSamples(const std::string& folder) {
  bool ok = MakeFolders(Wide(folder));
  for (int s = 0; s < SampleCount; ++s) {
    const SampleCharacter& c = Samples[s];
    if (*c.folder == 0) continue;
    const std::string dir = folder + "/" + c.folder;
    ok = ok && MakeFolders(Wide(dir + "/pal"));
    std::string def = std::string("; sample character for the palette ring demo\n[Info]\nname = ") + c.name + "\n";
    auto key = [](int n, const std::string& value) { return "pal" + std::to_string(n) + " = " + value + "\n"; };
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
      for (int n : extra) def += key(n, PaletteName(n));
      def += "pal14 = pal/other.act   ; the first pal14 wins\n";
      for (int n = 1; n <= 33; ++n) {
        if (n > 12 && n != 14 && n != 16 && n != 17 && n != 20 && n != 25 && n != 30 && n != 33) continue;
        std::string bytes = SamplePalette(s, n);
        if (n == 16) bytes.resize(500);
        ok = ok && WriteSampleFile(dir + "/" + PaletteName(n), bytes);
      }
      ok = ok && WriteSampleFile(dir + "/" + PaletteName(40), SamplePalette(s, 40));
    } else {
      def += "\n[Files]\n";
      for (int n = 1; n <= 96; ++n) def += key(n, PaletteName(n));
      for (int n = 1; n <= 96; ++n) ok = ok && WriteSampleFile(dir + "/" + PaletteName(n), SamplePalette(s, n));
    }
    ok = ok && WriteSampleFile(dir + "/" + c.definition, def);
  }
  return ok;
}
