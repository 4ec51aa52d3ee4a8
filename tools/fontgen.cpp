// Build-time tool: converts the CP437 glyphs of two PSF console fonts (8 x 8 and 8 x 16)
// into C++ tables, looking each character up through the font's Unicode table.
// Usage: fontgen <8x8 font .psf[.gz]> <8x16 font .psf[.gz]> <output .cpp>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8.hpp"

#include "../src/platform/cp437.hpp"
#include "fontfallback.hpp"

namespace {

struct PsfFont {
  std::string name;
  int glyphCount = 0;
  int height = 0;
  int bytesPerGlyph = 0;
  std::vector<uint8_t> glyphs;               // glyphCount * bytesPerGlyph
  std::map<char32_t, int> glyphOfCodePoint;  // single code points only; first glyph wins
};

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "fontgen: %s\n", message.c_str());
  std::exit(1);
}

// gzread reads plain files unchanged too, so an unpacked .psf works as well.
std::vector<uint8_t> readMaybeGzipped(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) fail("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[16384];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  const bool broken = n < 0;
  gzclose(file);
  if (broken || data.empty()) fail("cannot read " + path);
  return data;
}

uint32_t readLe32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

// PSF1 table: per glyph, uint16 LE code points; 0xFFFE starts the glyph's sequences
// (combining forms, each again introduced by 0xFFFE), 0xFFFF ends the glyph's list.
void parsePsf1Table(PsfFont& font, const std::vector<uint8_t>& d, size_t at) {
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at + 2 > d.size()) fail(font.name + ": Unicode table ends early");
      const uint16_t value = d[at] | d[at + 1] << 8;
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequences = true;
      else if (!inSequences) font.glyphOfCodePoint.emplace(value, glyph);
    }
  }
}

// Decodes one UTF-8 character at `at`; returns false on malformed input.
bool decodeUtf8(const std::vector<uint8_t>& d, size_t& at, char32_t& out) {
  return decodeCodePoint(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()), at, out);
}

// PSF2 table: per glyph, UTF-8 characters; 0xFE starts a sequence, 0xFF ends the list.
void parsePsf2Table(PsfFont& font, const std::vector<uint8_t>& d, size_t at) {
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequences = false;
    for (;;) {
      if (at >= d.size()) fail(font.name + ": Unicode table ends early");
      if (d[at] == 0xFF) { ++at; break; }
      if (d[at] == 0xFE) { ++at; inSequences = true; continue; }
      char32_t codePoint = 0;
      if (!decodeUtf8(d, at, codePoint)) fail(font.name + ": malformed UTF-8 in the Unicode table");
      if (!inSequences) font.glyphOfCodePoint.emplace(codePoint, glyph);
    }
  }
}

PsfFont loadPsf(const std::string& path, int expectedHeight) {
  PsfFont font;
  font.name = baseName(path);
  const std::vector<uint8_t> d = readMaybeGzipped(path);
  size_t tableAt = 0;
  bool hasTable = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const uint8_t mode = d[2];
    font.glyphCount = (mode & 0x01) ? 512 : 256;
    hasTable = (mode & 0x06) != 0;  // 0x04 (table with sequences) implies a table too
    font.height = d[3];
    font.bytesPerGlyph = d[3];
    tableAt = 4 + static_cast<size_t>(font.glyphCount) * font.bytesPerGlyph;
    if (d.size() < tableAt) fail(font.name + ": file shorter than its glyphs");
    font.glyphs.assign(d.begin() + 4, d.begin() + tableAt);
    if (hasTable) parsePsf1Table(font, d, tableAt);
  } else if (d.size() >= 32 && readLe32(d, 0) == 0x864AB572) {
    const uint32_t headerSize = readLe32(d, 8);
    const uint32_t flags = readLe32(d, 12);
    font.glyphCount = static_cast<int>(readLe32(d, 16));
    font.bytesPerGlyph = static_cast<int>(readLe32(d, 20));
    font.height = static_cast<int>(readLe32(d, 24));
    const uint32_t width = readLe32(d, 28);
    if (width != 8) fail(font.name + ": glyphs are " + std::to_string(width) + " pixels wide; 8 are needed");
    if (font.bytesPerGlyph != font.height || font.glyphCount <= 0 || font.glyphCount > 65536) {
      fail(font.name + ": implausible PSF2 header");
    }
    hasTable = (flags & 1) != 0;
    tableAt = headerSize + static_cast<size_t>(font.glyphCount) * font.bytesPerGlyph;
    if (d.size() < tableAt) fail(font.name + ": file shorter than its glyphs");
    font.glyphs.assign(d.begin() + headerSize, d.begin() + tableAt);
    if (hasTable) parsePsf2Table(font, d, tableAt);
  } else {
    fail(font.name + ": not a PSF1 or PSF2 font");
  }
  if (!hasTable) fail(font.name + ": has no Unicode table");
  if (font.height != expectedHeight) {
    fail(font.name + ": glyphs are " + std::to_string(font.height) + " rows high; " +
         std::to_string(expectedHeight) + " are needed");
  }
  return font;
}

// Rows of the hand-drawn glyph for `codePoint`, or false when there is none.
bool findFallback(char32_t codePoint, int height, uint8_t* rows) {
  using Table = std::span<const FallbackGlyph>;
  const Table table = height == 8 ? Table(fallbackGlyphs8) : Table(fallbackGlyphs16);
  for (const FallbackGlyph& g : table) {
    if (g.codePoint != codePoint) continue;
    const std::string picture = g.picture;
    if (picture.size() != 8u * height || picture.find_first_not_of("#.") != std::string::npos) {
      char label[16];
      std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(codePoint));
      fail(std::string("the fallback picture of ") + label + " is not " + std::to_string(height) +
           " rows of 8 '#' or '.'");
    }
    for (int row = 0; row < height; ++row) {
      rows[row] = 0;
      for (int col = 0; col < 8; ++col) {
        if (picture[row * 8 + col] == '#') rows[row] |= 0x80 >> col;
      }
    }
    return true;
  }
  return false;
}

struct Converted {
  std::vector<uint8_t> rows;  // 256 * height
  std::vector<std::pair<int, char32_t>> fallbacks;  // CP437 code, code point
  std::string missing;  // neither in the font nor in the fallback table
};

Converted convert(const PsfFont& font) {
  Converted out;
  out.rows.assign(256 * static_cast<size_t>(font.height), 0);
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = Cp437Unicode[static_cast<size_t>(code)];
    if (cp == 0) continue;
    uint8_t* dest = &out.rows[code * static_cast<size_t>(font.height)];
    if (auto it = font.glyphOfCodePoint.find(cp); it != font.glyphOfCodePoint.end()) {
      const uint8_t* src = &font.glyphs[it->second * static_cast<size_t>(font.bytesPerGlyph)];
      std::copy(src, src + font.height, dest);
      continue;
    }
    if (!findFallback(cp, font.height, dest)) {
      char label[48];
      std::snprintf(label, sizeof label, "0x%02X (U+%04X)", code, static_cast<unsigned>(cp));
      out.missing += std::string(out.missing.empty() ? "" : ", ") + label;
      continue;
    }
    // Expected for the box and symbol glyphs these fonts lack; the generated tables list
    // them, so the build stays quiet about it.
    out.fallbacks.emplace_back(code, cp);
  }
  if (!out.missing.empty()) {
    std::fprintf(stderr, "fontgen: %s lacks %s, and tools/fontfallback.hpp has no %d-row glyph for them\n",
                 font.name.c_str(), out.missing.c_str(), font.height);
  }
  return out;
}

void writeTable(std::FILE* f, const char* name, const Converted& c, int height) {
  std::fprintf(f, "const uint8_t %s[256][%d] = {\n", name, height);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(f, "    {");
    for (int row = 0; row < height; ++row) {
      std::fprintf(f, "%s0x%02X", row ? ", " : "", c.rows[code * static_cast<size_t>(height) + row]);
    }
    std::fprintf(f, "},  // 0x%02X\n", code);
  }
  std::fprintf(f, "};\n\n");
}

void writeFallbackList(std::FILE* f, const char* name, const char* countName, const Converted& c) {
  // A zero-length array is not C++; a trailing empty entry keeps the list valid when empty.
  std::fprintf(f, "const FontFallbackUse %s[] = {\n", name);
  for (const auto& [code, cp] : c.fallbacks) {
    std::fprintf(f, "    {0x%02X, 0x%04X},\n", code, static_cast<unsigned>(cp));
  }
  std::fprintf(f, "    {0, 0},\n};\nconst int %s = %zu;\n\n", countName, c.fallbacks.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: fontgen <8x8 font .psf[.gz]> <8x16 font .psf[.gz]> <output .cpp>");
  const Converted small = convert(loadPsf(argv[1], 8));
  const Converted large = convert(loadPsf(argv[2], 16));
  if (!small.missing.empty() || !large.missing.empty()) return 1;

  const std::string outPath = argv[3];
  const std::string tempPath = outPath + ".tmp";
  std::FILE* f = std::fopen(tempPath.c_str(), "w");
  if (f == nullptr) fail("cannot write " + tempPath);
  std::fprintf(f, "// Generated by tools/fontgen from %s and %s; do not edit.\n\n", baseName(argv[1]).c_str(),
               baseName(argv[2]).c_str());
  std::fprintf(f, "#include \"platform/fontdata.hpp\"\n\n");
  writeTable(f, "Font8x8", small, 8);
  writeTable(f, "Font8x16", large, 16);
  writeFallbackList(f, "Font8x8Fallbacks", "Font8x8FallbackCount", small);
  writeFallbackList(f, "Font8x16Fallbacks", "Font8x16FallbackCount", large);
  const bool ok = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !ok || std::rename(tempPath.c_str(), outPath.c_str()) != 0) {
    std::remove(tempPath.c_str());
    fail("cannot write " + outPath);
  }
  return 0;
}
