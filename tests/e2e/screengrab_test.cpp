// The screen read-back tool of the Xvfb tests, on XWD files written here the way Xvfb keeps
// its screen, with the program's picture laid out in a window as the window shows it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

// Draws a known picture into the test's own framebuffer, turns it into an XWD screen file, runs
// the tool on it as a child process and compares exit code and output. A Layout drives this:
// xwdFile places the picture by the hand-worked scale and offsets, while the tool gets just the
// window's rectangle and must find them itself. drawPicture has to run before xwdFile, which reads
// the current framebuffer and palette, and both sides exchange files by bare names in the current
// directory.
struct Layout {
  const char* name;
  int screenWidth, screenHeight;
  const char* geometry;           // the tool's window argument
  int left, top, width, height;   // the window on the screen
  int scale, offsetX, offsetY;    // the picture in the window, worked out by hand
  bool msbFirst;
  int bitsPerPixel;
  int padding;  // bytes at each line's end
  int noise;    // added to every channel
};

// The highest byte goes first whatever order the pixels use, since the tool reads header fields
// that way: 117 becomes 00 00 00 75 in hexadecimal.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The screen with the framebuffer in the window; around it a colour of no palette entry.
std::vector<uint8_t> xwdFile(const Layout& l) {
  // sizeof counts the closing NUL, so the name takes 17 bytes and the header size field says 117.
  // With 3 * 12 bytes of colour entries the tool expects the pixels at byte 153; if field and
  // written bytes disagreed, the whole image would shift.
  const char name[] = "Xvfb main window";
  const int bytes = l.bitsPerPixel / 8;
  const uint32_t bytesPerLine = static_cast<uint32_t>(l.screenWidth * bytes + l.padding);
  const uint32_t colourEntries = 3;
  // The tool picks fields by position: size, version and format at 0 to 2, width and height at 4
  // and 5, byte order at 7, bits per pixel and line length at 11 and 12, visual class at 13, masks
  // from 14, colour entries at 19.
  const uint32_t header[25] = {100 + sizeof name, 7, 2, 24, static_cast<uint32_t>(l.screenWidth),
                               static_cast<uint32_t>(l.screenHeight), 0, l.msbFirst ? 1u : 0u, 32,
                               l.msbFirst ? 1u : 0u, 32, static_cast<uint32_t>(l.bitsPerPixel), bytesPerLine,
                               4, 0xFF0000, 0x00FF00, 0x0000FF, 8, 256, colourEntries,
                               static_cast<uint32_t>(l.screenWidth), static_cast<uint32_t>(l.screenHeight),
                               0, 0, 0};
  std::vector<uint8_t> out;
  out.reserve(sizeof header + sizeof name + colourEntries * 12 + bytesPerLine * l.screenHeight);
  for (uint32_t field : header) put32(out, field);
  out.insert(out.end(), name, name + sizeof name);
  out.insert(out.end(), colourEntries * 12, 0xAB);

  const ColourTable& colours = currentPalette();
  const uint8_t* pixels = framebufferPixels();
  for (int sy = 0; sy < l.screenHeight; ++sy) {
    for (int sx = 0; sx < l.screenWidth; ++sx) {
      uint32_t rgb = 0x336699;
      if (sx >= l.left && sx < l.left + l.width && sy >= l.top && sy < l.top + l.height) {
        const int x = sx - l.left - l.offsetX;
        const int y = sy - l.top - l.offsetY;
        rgb = 0;
        // The test comes before the division, which rounds towards zero: at scale 2 the border
        // column x = -1 would otherwise count as picture column 0. Inside, x = 4 and x = 5 both
        // show column 2.
        if (x >= 0 && y >= 0 && x < ScreenWidth * l.scale && y < ScreenHeight * l.scale) {
          const uint8_t index = pixels[(y / l.scale) * ScreenWidth + x / l.scale];
          for (int c = 0; c < 3; ++c) {
            // Palette values of 0..63 are scaled to 0..255, so 21 gives 85. The cap keeps noise
            // within its channel: 255 + 3 = 258 would spill into the byte above.
            const int value = std::min(255, colours[index * 3 + c] * 255 / 63 + l.noise);
            rgb |= static_cast<uint32_t>(value) << (16 - 8 * c);
          }
        }
      }
      // For 0x336699 in 32 bits this writes 00 33 66 99 with the highest byte first, else 99 66 33
      // 00; in 24 bits the 00 is dropped.
      for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (l.msbFirst ? bytes - 1 - i : i);
        out.push_back(static_cast<uint8_t>(rgb >> shift));
      }
    }
    out.insert(out.end(), static_cast<size_t>(l.padding), 0);
  }
  return out;
}

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the tool through the shell and waits for it. Each run overwrites the files out and err, so
// their contents are fetched before returning.
ToolRun screengrab(const std::string& arguments) {
  const int status = std::system(("'" SCREENGRAB "' " + arguments + " >out 2>err").c_str());
  const std::vector<uint8_t> out = fileBytes("out");
  const std::vector<uint8_t> err = fileBytes("err");
  // A tool that ended by a signal has no exit code; -1 stands for that and matches neither
  // expected code, 0 or 1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end()),
          std::string(err.begin(), err.end())};
}

// A main-menu title, a corner pixel each side, and colours of every kind.
void drawPicture() {
  clearDevice();
  setFillColor(8);
  bar(210, 100, 340, 330);
  setFillColor(7);
  bar(220, 107, 335, 129);
  setColor(15);
  // The 9 cells start at x = 244, which is no multiple of 8, so the tool has to read text from any
  // pixel column.
  outTextXY(244, 115, "Talvero \xE1");
  // Sixteen bars of 40 pixels fill the 640 columns, so the colour at (400, 420) is 400 / 40 = 10.
  for (int colour = 0; colour < 16; ++colour) {
    setFillColor(colour);
    bar(40 * colour, 400, 40 * colour + 39, 440);
  }
  putPixel(30, 50, 9);
  putPixel(639, 479, 12);
}

}  // namespace

TEST(Screengrab, ReadsTheWindowsPictureBack) {
  // The offsets follow from the window: 1300 x 980 holds the picture twice, leaving (1300 - 1280)
  // / 2 = 10 and (980 - 960) / 2 = 10. In 1920 x 1080 the height limits the scale to 2, although
  // the width would allow 3.
  const Layout layouts[] = {
      // name, screen, geometry, window, scale and offset, MSB first, bits, padding, noise
      {"whole screen", 700, 500, "screen", 0, 0, 700, 500, 1, 30, 10, false, 32, 0, 0},
      {"doubled", 1500, 1100, "37 21 1300 980", 37, 21, 1300, 980, 2, 10, 10, false, 32, 8, 0},
      {"full hd", 1920, 1080, "0 0 1920 1080", 0, 0, 1920, 1080, 2, 320, 60, true, 32, 0, 3},
      {"24 bits", 800, 600, "5 7 660 500", 5, 7, 660, 500, 1, 10, 10, false, 24, 2, 0},
  };
  HeadlessRun run;
  drawPicture();
  ScratchDir dir;
  const char* const checks = "text 244 115 9 pixel 30 50 pixel 639 479 pixel 0 0 pixel 400 420 png screen.png";
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    writeFileBytes("screen.xwd", xwdFile(layout));
    const ToolRun result = screengrab(std::string("screen.xwd ") + layout.geometry + " " + checks);
    ASSERT_EQ(result.code, 0) << result.err;
    // The code page's byte E1 comes back as the two UTF-8 bytes C3 9F; the numbers answer the four
    // pixel commands in order, and png adds no line.
    EXPECT_EQ(result.out, "Talvero \xC3\x9F\n9\n12\n0\n10\n");
    EXPECT_EQ(result.err, "");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "screen.png"));
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    int wrong = 0;
    // The PNG must hold the exact palette colours even for the layout with noise 3, because the
    // tool writes its matched colour indices, not the colours seen on the screen.
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i)
      for (int c = 0; c < 3; ++c)
        wrong += rgb[i * 3 + c] != currentPalette()[framebufferPixels()[i] * 3 + c] * 255 / 63;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Screengrab, AWindowSmallerThanThePictureShowsItsMiddle) {
  HeadlessRun run;
  drawPicture();
  ScratchDir dir;
  // 600 x 400 at scale 1: the picture stands 20 and 40 pixels over each edge.
  const Layout layout{"small", 800, 600, "", 100, 50, 600, 400, 1, -20, -40, false, 32, 0, 0};
  writeFileBytes("screen.xwd", xwdFile(layout));
  // Picture column 19 falls on screen column 100 - 20 + 19 = 99, just left of the window, and
  // (639, 479) lies beyond its far corner. Both must read as 0 instead of matching the surrounding
  // colour.
  const ToolRun result = screengrab("screen.xwd 100 50 600 400 text 244 115 9 pixel 30 50 pixel 639 479 pixel 19 200");
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_EQ(result.out, "Talvero \xC3\x9F\n9\n0\n0\n");
}

TEST(Screengrab, RefusesBadFilesAndCalls) {
  HeadlessRun run;
  drawPicture();
  ScratchDir dir;
  const Layout layout{"", 700, 500, "screen", 0, 0, 700, 500, 1, 30, 10, false, 32, 0, 0};
  std::vector<uint8_t> file = xwdFile(layout);
  writeFileBytes("screen.xwd", file);
  // One missing byte is enough: the tool compares the file's size with the end of the last line,
  // padding included.
  file.resize(file.size() - 1);
  writeFileBytes("short.xwd", file);
  // 200 bytes pass the check for the shortest header, so it is the version field that gives this
  // file away.
  writeFileBytes("text.xwd", std::vector<uint8_t>(200, 'x'));
  // A null message means that just the tool's prefix is checked, for errors whose wording is not
  // pinned down here.
  struct Case {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"missing.xwd screen pixel 0 0", "screengrab: cannot open missing.xwd\n"},
      {"short.xwd screen pixel 0 0", "screengrab: short.xwd is cut short\n"},
      {"text.xwd screen pixel 0 0", "screengrab: text.xwd is no XWD file (version 7)\n"},
      {"screen.xwd screen pixel 0", nullptr},
      {"screen.xwd 0 0 700 pixel 0 0", "screengrab: not a number: pixel\n"},
      {"screen.xwd screen colour 0 0", nullptr},
      {"screen.xwd screen png /nonexistent-dir/screen.png", nullptr},
  };
  for (const Case& c : cases) {
    const ToolRun result = screengrab(c.arguments);
    EXPECT_EQ(result.code, 1) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
    if (c.message != nullptr) {
      EXPECT_EQ(result.err, c.message) << c.arguments;
    } else {
      EXPECT_EQ(result.err.rfind("screengrab: ", 0), 0u) << c.arguments << ": " << result.err;
    }
  }
}
