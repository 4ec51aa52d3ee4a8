// Reads the program's 640 x 480 picture back from the screen of an Xvfb started with
// -fbdir, which keeps its screen as an XWD file, for the end-to-end tests.
//
// Usage: screengrab XWDFILE (X Y WIDTH HEIGHT | screen) COMMAND...
//   X Y WIDTH HEIGHT  the window's rectangle on the screen (xdotool getwindowgeometry);
//                     `screen` takes the whole screen as the window
// Commands, done in order, each printing one line:
//   text X Y LENGTH   the text of LENGTH 8 x 8 character cells from the picture's pixel
//                     (X, Y) on, in UTF-8 (screenread's textAt: '?' for an unreadable cell)
//   console ROW       the text console's row 0..29 (8 x 16 cells), trailing blanks gone, in
//                     UTF-8 (consoleread's consoleLine: '?' for an unreadable cell)
//   pixel X Y         the colour index 0..15 of the picture's pixel (X, Y)
//   png FILE          writes the picture as a 640 x 480 PNG; prints nothing
// Exit code 0; 1 with a message on standard error for a bad call or an unreadable file.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "support/consoleread.hpp"
#include "support/screenread.hpp"

namespace {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A true-colour XWD image, read pixel by pixel as needed (the screen is large, the
// picture taken from it small).
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> data;
  size_t imageAt = 0;
  size_t bytesPerLine = 0;
  size_t bytesPerPixel = 0;
  bool msbFirst = false;
  uint32_t masks[3] = {};

  uint32_t rgb(int x, int y) const;  // 0xRRGGBB
};

uint32_t bigEndian32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
}

// The channel's value scaled to 0..255.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255 / max;
}

uint32_t Screen::rgb(int x, int y) const {
  const uint8_t* p = &data[imageAt + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * bytesPerPixel];
  uint32_t pixel = 0;
  for (size_t i = 0; i < bytesPerPixel; ++i)
    pixel |= static_cast<uint32_t>(p[i]) << (8 * (msbFirst ? bytesPerPixel - 1 - i : i));
  return channel(pixel, masks[0]) << 16 | channel(pixel, masks[1]) << 8 | channel(pixel, masks[2]);
}

// The XWD header: 25 big-endian 32-bit fields, then the window name, the colour map
// entries (12 bytes each) and the image.
Screen readXwd(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw Failure("cannot open " + path);
  Screen screen;
  std::vector<uint8_t>& d = screen.data;
  d.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size())))
    throw Failure("cannot read " + path);
  if (d.size() < 100) throw Failure(path + " is no XWD file: too short");
  uint32_t h[25];
  for (int i = 0; i < 25; ++i) h[i] = bigEndian32(d, 4 * static_cast<size_t>(i));
  const uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
  const uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12], visualClass = h[13];
  const uint32_t colours = h[19];
  if (version != 7 || headerSize < 100) throw Failure(path + " is no XWD file (version 7)");
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || (visualClass != 4 && visualClass != 5))
    throw Failure(path + ": only true-colour pictures of 24 or 32 bits a pixel are read");
  if (width == 0 || height == 0 || width > 32768 || height > 32768 || bytesPerLine < width * (bitsPerPixel / 8))
    throw Failure(path + ": implausible picture size");
  const uint64_t imageAt = headerSize + static_cast<uint64_t>(colours) * 12;
  if (d.size() < imageAt + static_cast<uint64_t>(bytesPerLine) * height) throw Failure(path + " is cut short");

  screen.width = static_cast<int>(width);
  screen.height = static_cast<int>(height);
  screen.imageAt = static_cast<size_t>(imageAt);
  screen.bytesPerLine = bytesPerLine;
  screen.bytesPerPixel = bitsPerPixel / 8;
  screen.msbFirst = byteOrder != 0;
  for (int c = 0; c < 3; ++c) screen.masks[c] = h[14 + c];
  return screen;
}

// The window laid out as the SDL backend does: the largest whole scale that fits, centred.
std::vector<uint8_t> pictureOf(const Screen& screen, int left, int top, int width, int height,
                               const ColourTable& colours) {
  const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  const int offsetX = left + (width - ScreenWidth * scale) / 2;
  const int offsetY = top + (height - ScreenHeight * scale) / 2;
  std::vector<uint8_t> picture(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);
  uint32_t lastRgb = 0xFFFFFFFF;  // none: the pixels are 24-bit
  int lastIndex = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const int sx = offsetX + x * scale;
      const int sy = offsetY + y * scale;
      // Only the window shows the picture.
      if (sx < std::max(0, left) || sy < std::max(0, top) || sx >= std::min(screen.width, left + width) ||
          sy >= std::min(screen.height, top + height))
        continue;
      const uint32_t rgb = screen.rgb(sx, sy);
      if (rgb == lastRgb) {
        picture[static_cast<size_t>(y) * ScreenWidth + x] = static_cast<uint8_t>(lastIndex);
        continue;
      }
      // The nearest of the 16 colours as the window shows them.
      int best = 0;
      long bestDistance = std::numeric_limits<long>::max();
      for (int i = 0; i < 16; ++i) {
        long distance = 0;
        for (int c = 0; c < 3; ++c) {
          const long shown = colours[i * 3 + c] * 255 / 63;
          const long seen = (rgb >> (16 - 8 * c)) & 0xFF;
          distance += (shown - seen) * (shown - seen);
        }
        if (distance < bestDistance) {
          bestDistance = distance;
          best = i;
        }
      }
      picture[static_cast<size_t>(y) * ScreenWidth + x] = static_cast<uint8_t>(best);
      lastRgb = rgb;
      lastIndex = best;
    }
  return picture;
}

std::string utf8(const std::string& cp437) {
  std::string out;
  for (unsigned char code : cp437) {
    const char32_t c = code == 0 ? U' ' : Cp437Unicode[code];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

int number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < -100000 || value > 100000)
    throw Failure(std::string("not a number: ") + text);
  return static_cast<int>(value);
}

const char* const usage =
    "usage: screengrab XWDFILE (X Y WIDTH HEIGHT | screen) "
    "(text X Y LENGTH | console ROW | pixel X Y | png FILE)...";

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) throw Failure(usage);
    const Screen screen = readXwd(args[0]);
    size_t at = 1;
    int left = 0, top = 0, width = screen.width, height = screen.height;
    if (args[at] == "screen") {
      ++at;
    } else {
      if (args.size() < at + 5) throw Failure(usage);
      left = number(argv[at + 1]);
      top = number(argv[at + 2]);
      width = number(argv[at + 3]);
      height = number(argv[at + 4]);
      at += 4;
      if (width <= 0 || height <= 0) throw Failure("the window's width and height must be positive");
    }
    // The program's own colours, as they stand after start-up and the fade-in.
    startScreen();
    const ColourTable colours = currentPalette();
    const std::vector<uint8_t> picture = pictureOf(screen, left, top, width, height, colours);

    auto argument = [&](size_t i) -> const char* {
      if (at + i >= args.size()) throw Failure(usage);
      return argv[at + i + 1];
    };
    while (at < args.size()) {
      const std::string& command = args[at];
      if (command == "text") {
        const int length = number(argument(3));
        if (length < 0 || length > ScreenWidth / 8) throw Failure("text: a length of 0 to 80 cells");
        std::printf("%s\n", utf8(textAt(picture.data(), number(argument(1)), number(argument(2)), length)).c_str());
        at += 4;
      } else if (command == "console") {
        std::printf("%s\n", utf8(consoleLine(picture.data(), number(argument(1)))).c_str());
        at += 2;
      } else if (command == "pixel") {
        std::printf("%d\n", pixelAt(picture.data(), number(argument(1)), number(argument(2))));
        at += 3;
      } else if (command == "png") {
        saveScreenPng(argument(1), picture.data(), colours.data(), 1);
        at += 2;
      } else {
        throw Failure("unknown command " + command + "; " + usage);
      }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "screengrab: %s\n", e.what());
    return 1;
  }
}
