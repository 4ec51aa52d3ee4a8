// The CP437 glyph tables: familiar shapes, no blank glyph but the blank characters, and the
// hand-drawn glyphs where the console fonts lack one.

#include "platform/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "../../tools/fontfallback.hpp"
#include "platform/fontdata.hpp"

namespace {

// One font under test. `glyph` answers `height` bytes for a code, one per row from the top, with
// the highest bit as the leftmost pixel.
struct FontCase {
  const char* name;
  int height;
  const uint8_t* (*glyph)(uint8_t);
};

const FontCase fonts[] = {{"8x8", 8, glyph8}, {"8x16", 16, glyph16}};

// A view into the font's table, not a copy. The glyph pointer carries no length, so `height` alone
// bounds the reads.
std::span<const uint8_t> rowsOf(const FontCase& font, uint8_t code) {
  return {font.glyph(code), static_cast<size_t>(font.height)};
}

bool isBlank(std::span<const uint8_t> rows) {
  return std::all_of(rows.begin(), rows.end(), [](uint8_t r) { return r == 0; });
}

bool sameGlyph(const FontCase& font, uint8_t a, uint8_t b) {
  return std::ranges::equal(rowsOf(font, a), rowsOf(font, b));
}

TEST(Font, LetterAHasItsShapeAndDiffersFromB) {
  for (const FontCase& font : fonts) {
    SCOPED_TRACE(font.name);
    const auto a = rowsOf(font, 'A');
    EXPECT_GE(std::count_if(a.begin(), a.end(), [](uint8_t r) { return r != 0; }), 5);
    EXPECT_FALSE(sameGlyph(font, 'A', 'B'));
    // An A is symmetric: its rows read the same mirrored within the 7 pixels the font uses.
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint8_t r) {
      // Bit 0 swaps with bit 6, 1 with 5, 2 with 4, and bit 3 stays. Row 0xC6 has bits 0, 1, 5 and
      // 6 and comes back as itself. The eighth pixel is never copied, so a row that sets it fails
      // too.
      uint8_t mirrored = 0;
      for (int bit = 0; bit < 7; ++bit) {
        if (r & (0x80 >> bit)) mirrored |= 0x80 >> (6 - bit);
      }
      return mirrored == r;
    }));
  }
}

// Each code is paired with a glyph it could be confused with, so a table that merely repeats the
// plain form fails. The two fractions are also compared with each other.
TEST(Font, AccentedLettersAndFractionsDifferFromTheirPlainForms) {
  struct Case {
    uint8_t code;
    uint8_t plain;
  };
  const Case cases[] = {
      {0x84, 'a'}, {0x94, 'o'}, {0x81, 'u'}, {0x8E, 'A'}, {0x99, 'O'},
      {0x9A, 'U'}, {0xE1, 'B'}, {0xAC, 0xAB}, {0xAB, '1'},
  };
  for (const FontCase& font : fonts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(font.name) + " code " + std::to_string(c.code));
      EXPECT_FALSE(isBlank(rowsOf(font, c.code)));
      EXPECT_FALSE(sameGlyph(font, c.code, c.plain));
    }
  }
}

TEST(Font, FullBlockIsAllOnesAndHalfBlocksTileIt) {
  struct Halves {
    uint8_t first;
    uint8_t second;
  };
  const Halves halves[] = {{0xDF, 0xDC}, {0xDD, 0xDE}};  // ▀ ▄, ▌ ▐
  for (const FontCase& font : fonts) {
    SCOPED_TRACE(font.name);
    const auto full = rowsOf(font, 0xDB);
    EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](uint8_t r) { return r == 0xFF; }));
    for (const Halves& h : halves) {
      const auto a = rowsOf(font, h.first);
      const auto b = rowsOf(font, h.second);
      // The AND proves that the halves never overlap, the OR that they leave no gap. Both are
      // needed: two full blocks would pass the OR alone, two blank glyphs the AND alone.
      for (int row = 0; row < font.height; ++row) {
        EXPECT_EQ(a[row] & b[row], 0) << "code " << int(h.first) << " row " << row;
        EXPECT_EQ(a[row] | b[row], 0xFF) << "code " << int(h.first) << " row " << row;
      }
    }
  }
}

TEST(Font, BoxLinesReachTheCellEdges) {
  for (const FontCase& font : fonts) {
    SCOPED_TRACE(font.name);
    const auto horizontal = rowsOf(font, 0xC4);  // ─: one run across the full width
    // One full row and blank rows otherwise: the line is one pixel thick and meets its neighbours
    // at both sides.
    EXPECT_EQ(std::count(horizontal.begin(), horizontal.end(), 0xFF), 1);
    EXPECT_EQ(std::count(horizontal.begin(), horizontal.end(), 0x00), font.height - 1);
    const auto vertical = rowsOf(font, 0xB3);  // │: the same pixels on every row
    // Without this check a blank glyph would pass as well, since its rows are all the same.
    EXPECT_NE(vertical[0], 0);
    EXPECT_TRUE(std::all_of(vertical.begin(), vertical.end(), [&](uint8_t r) { return r == vertical[0]; }));
  }
}

TEST(Font, OnlyTheBlankCharactersAreBlank) {
  for (const FontCase& font : fonts) {
    // The counter is an int because a uint8_t wraps from 255 to 0 and the loop would never end.
    for (int code = 0; code < 256; ++code) {
      const bool blankCharacter = code == 0x00 || code == 0x20 || code == 0xFF;
      EXPECT_EQ(isBlank(rowsOf(font, static_cast<uint8_t>(code))), blankCharacter)
          << font.name << " code " << code;
    }
  }
}

// Every fallback use names a character code and the code point whose picture stands in for it. The
// test looks the picture up in the table for that font's height and compares it row by row with
// the glyph the font really answers.
TEST(Font, MissingGlyphsComeFromTheFallbackTable) {
  struct Uses {
    const FontCase& font;
    std::span<const FontFallbackUse> uses;
    std::span<const FallbackGlyph> table;
  };
  const Uses all[] = {
      {fonts[0], {Font8x8Fallbacks, static_cast<size_t>(Font8x8FallbackCount)}, fallbackGlyphs8},
      {fonts[1], {Font8x16Fallbacks, static_cast<size_t>(Font8x16FallbackCount)}, fallbackGlyphs16},
  };
  for (const Uses& u : all) {
    for (const FontFallbackUse& use : u.uses) {
      SCOPED_TRACE(std::string(u.font.name) + " code " + std::to_string(use.code));
      const auto entry = std::ranges::find(u.table, use.codePoint, &FallbackGlyph::codePoint);
      // This has to stop the test, as the entry is dereferenced next and end() must not be.
      ASSERT_NE(entry, u.table.end());
      const std::string picture = entry->picture;
      const auto rows = rowsOf(u.font, use.code);
      // A picture is one string without separators, eight characters a row, so row 2 starts at
      // character 16. '#' is a set pixel and '.' a clear one.
      for (int row = 0; row < u.font.height; ++row) {
        std::string drawn;
        for (int bit = 0; bit < 8; ++bit) drawn += (rows[row] & (0x80 >> bit)) ? '#' : '.';
        EXPECT_EQ(drawn, picture.substr(row * 8, 8)) << "row " << row;
      }
    }
  }
}

}  // namespace
