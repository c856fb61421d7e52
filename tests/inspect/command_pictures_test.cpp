// palring-inspect's pictures: every page of the ring, the palette sheet,
// the character in every palette and a roster's index.
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin/temp_tree.h"
#include "tests/inspect/inspect_run.h"
#include "tests/inspect/witness_palettes.h"
#include "tests/overlay/canvas.h"
#include "tests/support/run_program.h"

using namespace inspect_test;

TEST(Inspector, WritesAPreviewOfEveryPage) {
  TempTree tree;
  std::string output;
  ASSERT_EQ(1, RunProgram(Program("palring-inspect.exe") + " chars/gaps --png " + Quoted(tree.Path("preview")), &output))
      << "gaps lists missing palettes\n" << output;
  for (int page = 1; page <= 3; ++page) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path("preview/page-" + std::to_string(page) + ".png"), &c)) << page;
    EXPECT_GT(c.Count(0xFFFF), 50) << "the ring's rim and numbers on page " << page;
    EXPECT_NE(std::string::npos, output.find("preview: " + Backslashed(tree.Path("preview")) + "\\page-" +
                                             std::to_string(page)))
        << output;
  }
  Canvas none(1, 1);
  EXPECT_FALSE(ReadPng(tree.Path("preview/page-4.png"), &none));
  EXPECT_TRUE(ReadPng(tree.Path("preview/palettes.png"), &none));

  // Into a path that is a file: nothing is claimed, and the code says previews.
  tree.Write("taken", "a file");
  EXPECT_EQ(4, RunProgram(Program("palring-inspect.exe") + " chars/full --png " + Quoted(tree.Path("taken")), &output))
      << output;
  EXPECT_EQ(std::string::npos, output.find("preview: ")) << output;
  EXPECT_NE(std::string::npos, output.find("could not write the previews")) << output;
}

// A roster with one clean character and one of each usual mistake: each is
// named on its character's line; the clean one alone passes.
TEST(Inspector, DrawsARosterAndItsIndex) {
  TempTree tree;
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + Quoted(Source + "/tests/inspect/roster") + " --json --png " +
                                  Quoted(tree.Path("new/deep/previews"))),
                          &output))
      << output;
  const nlohmann::json doc = nlohmann::json::parse(output, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << "pictures say nothing on the JSON's stream\n" << output;
  const std::string index = ReadFileBytes(tree.Path("new/deep/previews/index.html"));
  ASSERT_NE("", index);
  size_t pages = 0;
  for (const nlohmann::json& c : doc["characters"]) {
    const std::string name = c["name"];
    EXPECT_NE(std::string::npos, index.find(">" + name + " <span")) << name;
    const std::vector<std::string> pictures = c["pictures"];
    if (c["definition"].get<std::string>().find(".def") == std::string::npos) continue;  // twice: nothing to paint
    EXPECT_EQ(static_cast<size_t>(c["pages"].get<int>()) + 1, pictures.size()) << name << ": every page and the palette sheet";
    pages += pictures.size();
    for (const std::string& p : pictures) EXPECT_TRUE(Exists(p)) << p;
  }
  // Every link and image of the page exists, relative to it.
  size_t links = 0;
  for (const char* attribute : {"href=\"", "src=\""}) {
    for (size_t at = index.find(attribute); at != std::string::npos; at = index.find(attribute, at + 1)) {
      const size_t from = at + std::strlen(attribute);
      std::string link = index.substr(from, index.find('"', from) - from), file;
      for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] == '%' && i + 2 < link.size()) {
          file += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          file += link[i];
        }
      }
      EXPECT_TRUE(Exists(tree.Path("new/deep/previews/" + file))) << link;
      ++links;
    }
  }
  EXPECT_GE(links, pages) << "every page and palette sheet is linked";
  // Problems first: no "ok" section before the last one with problems.
  EXPECT_LT(index.rfind("class=\"problems\">problems"), index.find("class=\"ok\">ok")) << index;

  // A page names its character: the title's colour at the top left.
  Canvas page(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("new/deep/previews/gaps/page-2.png"), &page));
  int title = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 200; ++x) title += page.At(x, y) != page.At(0, 0);
  }
  EXPECT_GT(title, 100) << "the character's name and the page number";
  // The palette sheet shows the colours of clean's palettes, cell by cell: colour
  // k of palette 13 (byte i of its file is 3i + 21) in the first tile's grid
  // at (8, 64), six pixels a colour.
  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("new/deep/previews/clean/palettes.png"), &sheet));
  for (int k : {0, 1, 17, 200}) {
    const int r = (9 * k + 21) & 255, g = (9 * k + 24) & 255, b = (9 * k + 27) & 255;
    const uint16_t want = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    EXPECT_EQ(want, sheet.At(8 + (k % 16) * 6 + 3, 64 + (k / 16) * 6 + 3)) << "colour " << k;
  }
}

// An author's sprite, saved by ImageMagick, drawn in every palette: palette
// 13 is the sprite's own colour table (as identify reads it), so its cell
// must show the sprite exactly as ImageMagick decodes it (the PPM witness);
// palette 14 is that table inverted, so its cell shows the inverse. Images
// that are colours, not indices, are named with their codes.
TEST(Inspector, DrawsTheCharacterInEveryPalette) {
  TempTree tree;
  const std::string from = Source + "/tests/palette_formats/files/";
  tree.Write("roster/hero/palring-preview.png", ReadFileBytes(from + "sprite.png"));
  std::string output;
  // The sprite's colour table as ImageMagick's identify reads it.
  const std::string own = ReadFileBytes(from + "sprite.png.act");
  std::string inverted = own;
  tree.Write("roster/hero/own.act", own);
  ASSERT_EQ(768u, own.size());
  for (char& c : inverted) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  tree.Write("roster/hero/inverted.act", inverted);
  tree.Write("roster/hero/sheet.png", ReadFileBytes(from + "indexed.png"));
  tree.Write("roster/hero/hero.def",
             "[Files]\r\npal13 = own.act\r\npal14 = inverted.act\r\npal15 = gone.act\r\npal16 = sheet.png\r\n");
  tree.Write("roster/photo/palring-preview.png", ReadFileBytes(from + "sprite-truecolour.png"));
  tree.Write("roster/photo/photo.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/photo/a.act", own);
  tree.Write("roster/crowd/palring-preview.bmp", ReadFileBytes(from + "many-colours.png"));
  tree.Write("roster/crowd/crowd.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/crowd/a.act", own);
  tree.Write("roster/marked/marked.def", "\xEF\xBB\xBF[Files]\r\npal13 = a.act\r\n");
  tree.Write("roster/marked/a.act", own);

  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster")) + " --json --png " + Quoted(tree.Path("out"))), &output))
      << output;
  const nlohmann::json doc = nlohmann::json::parse(output, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << output;
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& c : doc["characters"]) byName[c["name"]] = c;
  const auto codes = [&](const std::string& name) {
    std::set<std::string> out;
    for (const nlohmann::json& p : byName[name]["problems"]) out.insert(p["code"].get<std::string>());
    return out;
  };
  EXPECT_EQ("drawn", byName["hero"]["image"]["state"]);
  EXPECT_EQ(37, byName["hero"]["image"]["width"]);
  EXPECT_EQ(0u, codes("hero").count("image-unreadable"));
  EXPECT_EQ("not-indexed", byName["photo"]["image"]["state"]);
  EXPECT_EQ(std::set<std::string>{"image-not-indexed"}, codes("photo"));
  // A PNG under a .bmp name: read by what it holds, not by its name.
  EXPECT_EQ("too-many-colours", byName["crowd"]["image"]["state"]);
  EXPECT_EQ("png", byName["crowd"]["image"]["format"]);
  EXPECT_EQ(std::set<std::string>{"image-too-many-colours"}, codes("crowd"));
  EXPECT_TRUE(byName["marked"]["image"].is_null());
  // A sheet with nothing on it says why.
  ASSERT_FALSE(byName["marked"]["sheet"]["notes"].empty());
  EXPECT_EQ(0u, byName["marked"]["sheet"]["notes"][0].get<std::string>().find("no palette is listed: line 1: UTF-8 "
                                                                               "byte-order mark"))
      << byName["marked"]["sheet"];

  // The index shows the sheet, and every page at its own size.
  const std::string index = ReadFileBytes(tree.Path("out/index.html"));
  EXPECT_NE(std::string::npos, index.find("<img src=\"hero/character.png\"")) << index;
  EXPECT_NE(std::string::npos, index.find("src=\"hero/page-2.png\" width=\"640\" height=\"480\"")) << index;
  EXPECT_NE(std::string::npos, index.find("image: none")) << "how to add an image, where there is none";

  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/hero/character.png"), &sheet));
  // 37 x 23 pixels, four screen pixels each, centred in each cell's 160 x
  // 160 box; cells are 192 wide under a 40-pixel caption.
  const auto rgb565 = [](int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); };
  const uint8_t* table = reinterpret_cast<const uint8_t*>(own.data());
  std::ifstream ppm(from + "sprite.png.ppm");
  std::string magic;
  int width = 0, height = 0, top = 0, wrong = 0, clear = 0;
  ppm >> magic >> width >> height >> top;
  ASSERT_EQ(37, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int c[3];
      ppm >> c[0] >> c[1] >> c[2];
      const int px = 22 + 4 * x + 1, py = 40 + 40 + 34 + 4 * y + 1;
      const uint16_t inOwn = sheet.At(px, py), inInverted = sheet.At(192 + px, py);
      if (c[0] == table[0] && c[1] == table[1] && c[2] == table[2]) {
        ++clear;  // colour 0 is drawn clear, the same in both cells
        wrong += inOwn != inInverted;
        continue;
      }
      wrong += inOwn != rgb565(c[0], c[1], c[2]);
      wrong += inInverted != rgb565(255 - c[0], 255 - c[1], 255 - c[2]);
    }
  }
  EXPECT_EQ(0, wrong);
  EXPECT_LT(clear, width * height / 2);
  // The missing palette's cell is crossed out, the image's (read as junk) framed, in red.
  const uint16_t red = rgb565(220, 60, 60);
  int crossed = 0, framed = 0;
  for (int y = 80; y < 240; ++y) {
    for (int x = 0; x < 192; ++x) {
      crossed += sheet.At(2 * 192 + x, y) == red;
      framed += sheet.At(3 * 192 + x, y) == red;
    }
  }
  EXPECT_GT(crossed, 300);
  EXPECT_GT(framed, 600);

  // The page says which slot is of another format, and a ring with nothing
  // of the character's says whose colours it shows: red, under the ring.
  const auto redBelowTheRing = [&](const std::string& file) {
    Canvas page(1, 1);
    EXPECT_TRUE(ReadPng(tree.Path(file), &page)) << file;
    int n = 0;
    for (int y = 400; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) n += page.At(x, y) == red;
    }
    return n;
  };
  EXPECT_GT(redBelowTheRing("out/hero/page-2.png"), 50) << "pal16's slot marked and explained";
  EXPECT_EQ(0, redBelowTheRing("out/photo/page-2.png")) << "nothing to explain";
  EXPECT_GT(redBelowTheRing("out/marked/page-1.png"), 50) << "the ring's own colours";

  // One character, an image named anywhere; one that is not there.
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/hero")) + " --image " + Quoted(from + "sprite.gif")), &output));
  EXPECT_NE(std::string::npos, output.find("sprite.gif (37 x 23, gif), drawn in every palette in character.png")) << output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/marked")) + " --image nowhere.png"), &output));
  EXPECT_NE(std::string::npos, output.find("image-unreadable the image nowhere.png is not drawn: no such file")) << output;
}

// The converter, over files that an image program and a palette editor
// wrote: each turns into the bytes the fixtures hold; nothing is
// overwritten without --force.
TEST(Inspector, MarksLookalikesInEveryPictureAndKeepsLegendsInside) {
  TempTree tree;
  const std::string from = Source + "/tests/palette_formats/files/";
  std::string zeroStandsOut(768, '\x64');
  zeroStandsOut[0] = '\xFF', zeroStandsOut[1] = 0, zeroStandsOut[2] = 0;  // colour 0 bright red, the rest grey
  tree.Write("twins/palring-preview.png", ReadFileBytes(from + "sprite.png"));
  tree.Write("twins/a.act", zeroStandsOut);
  tree.Write("twins/b.act", zeroStandsOut);
  tree.Write("twins/c.act", RawColours(3));
  tree.Write("twins/twins.def", "[Files]\npal13 = a.act\npal14 = b.act\npal15 = c.act\n");
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("twins")) + " --png " + Quoted(tree.Path("out"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("ring colour 0: the slots show each palette's colour 0")) << output;
  const auto rgb565 = [](int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); };
  const uint16_t amber = rgb565(255, 170, 40);
  const auto count = [&](const Canvas& c, int x0, int y0, int x1, int y1, uint16_t colour) {
    int n = 0;
    for (int y = y0; y < std::min(y1, c.height); ++y) {
      for (int x = x0; x < std::min(x1, c.width); ++x) n += c.At(x, y) == colour;
    }
    return n;
  };
  // The palette sheet: tiles of 320 x 136 under a 40-pixel caption.
  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/palettes.png"), &sheet));
  EXPECT_GT(count(sheet, 0, 40, 320, 176, amber), 100) << "pal13 marked";
  EXPECT_GT(count(sheet, 320, 40, 640, 176, amber), 100) << "pal14 marked";
  EXPECT_EQ(0, count(sheet, 640, 40, 960, 176, amber)) << "pal15 is like no other";
  EXPECT_GT(count(sheet, 0, 176, sheet.width, sheet.height, amber), 50) << "a legend line";
  // The character sheet: cells of 192 x 228 under a 40-pixel caption.
  Canvas character(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/character.png"), &character));
  EXPECT_GT(count(character, 0, 40, 192, 268, amber), 100);
  EXPECT_GT(count(character, 192, 40, 384, 268, amber), 100);
  EXPECT_EQ(0, count(character, 384, 40, 576, 268, amber));
  // The page: a tag beside each of the two slots, a legend line under them.
  Canvas page(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/page-2.png"), &page));
  EXPECT_GT(count(page, 0, 0, page.width, 380, amber), 100);
  EXPECT_GT(count(page, 0, 380, page.width, page.height, amber), 20);
  // A character whose name is longer than any title line: each title is cut
  // or made smaller inside its picture, and a character of one palette
  // gets a picture of two cells, not one mostly empty.
  const std::string longName = "a-character-whose-folder-name-is-far-longer-than-any-picture-title-line-could-hold";
  tree.Write(longName + "/palring-preview.png", ReadFileBytes(from + "sprite.png"));
  tree.Write(longName + "/a.act", RawColours(4));
  tree.Write(longName + "/c.def", "[Files]\npal13 = a.act\n");
  EXPECT_EQ(0, RunProgram(Inspect(Quoted(tree.Path(longName)) + " --png " + Quoted(tree.Path("long"))), &output)) << output;
  for (const char* file : {"long/page-1.png", "long/palettes.png", "long/character.png"}) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path(file), &c)) << file;
    const uint16_t background = c.At(c.width - 1, 0);
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = c.width - 8; x < c.width; ++x) inked += c.At(x, y) != background;
    }
    EXPECT_EQ(0, inked) << file << ": the title runs to the edge";
    if (std::string(file) == "long/character.png") EXPECT_EQ(384, c.width);
  }
  // Every legend ends inside its picture: nothing but the background in the
  // last columns of any picture's lower part.
  for (const char* file : {"out/page-1.png", "out/page-2.png", "out/palettes.png", "out/character.png"}) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path(file), &c)) << file;
    const uint16_t background = c.At(c.width - 1, c.height - 1);
    int inked = 0;
    for (int y = c.height * 2 / 3; y < c.height; ++y) {
      for (int x = c.width - 6; x < c.width; ++x) inked += c.At(x, y) != background;
    }
    EXPECT_EQ(0, inked) << file;
  }
}

