// docpictures: the pictures of the handbook and the README, taken from tv itself. Each
// picture's script (docpictures/shots.cpp) runs the real program on the headless backend, on
// example books in a scratch directory, and the screen is written as a PNG once the texts
// expected on it read there.
//
//   docpictures write DIR           every picture into DIR/NAME.png, and DIR/bilder.txt
//                                   naming them; one whose screen was not reached is named
//                                   on standard error and written all the same (exit code 0:
//                                   the build goes on, the test "doc_pictures" fails)
//   docpictures check IMAGES        every script reaches its screen, and each picture of the
//                                   README equals IMAGES/NAME.png pixel for pixel
//   docpictures readme IMAGES       writes the README's pictures into IMAGES (doc/images)
//   docpictures books DIR           the example books as an installation in DIR
//   docpictures dosbooks DIR        the same books as an old DOS installation copied to DIR
//   docpictures find NAME TEXT      where TEXT stands on NAME's screen, each place as "X Y":
//                                   for writing a script's expected texts
// Exit code 1 when a check fails, 2 for a wrong command line.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "docpictures/examplebooks.hpp"
#include "docpictures/shots.hpp"
#include "platform/cp437.hpp"
#include "platform/graphics.hpp"
#include "platform/screen.hpp"
#include "platform/utf8.hpp"
#include "reports/reportoutput.hpp"
#include "shell/mainsequence.hpp"
#include "store/fileerror.hpp"
#include "store/changeset.hpp"
#include "support/screenread.hpp"

namespace {

// A directory of its own under the system's temporary directory, removed with everything in it.
struct Scratch {
  std::string path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvero-docpictures-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// What a script left on the screen: the framebuffer and the colours it was shown in.
struct Screen {
  std::vector<uint8_t> pixels;
  ColourTable colours{};
  std::string waiter;  // the screen's function that waited when the script ran out
  bool ended = false;  // tv ended before the script ran out
};

// Runs tv in an installation of shot.books, as the launcher starts it, until the script runs
// out; then tv is gone, as if killed.
Screen runShot(const Shot& shot) {
  Scratch scratch;
  const std::string dir = scratch.path + "/talvero";
  writeExampleBooks(dir, shot.books, true);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Screen screen;
  {
    HeadlessRun run(shot.script, true, shot.today);
    try {
      runTalvero();
      screen.ended = true;
    } catch (const ScriptEnded& ended) {
      screen.waiter = ended.waiter;
    }
    const uint8_t* pixels = framebufferPixels();
    screen.pixels.assign(pixels, pixels + ScreenWidth * ScreenHeight);
    screen.colours = currentPalette();
  }
  discardChanges();
  std::filesystem::current_path(previous);
  return screen;
}

// A command line's UTF-8 text in CP437; a character the code page lacks becomes "?".
std::string utf8ToCp437(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    decodeCodePoint(text, i, code);
    const int cp437 = cp437FromUnicode(code);
    out += cp437 == 0 ? '?' : static_cast<char>(cp437);
  }
  return out;
}

// The texts of `shot` that do not read where expected, one line each; empty when all do.
std::vector<std::string> misses(const Shot& shot, const Screen& screen) {
  std::vector<std::string> lines;
  if (screen.ended) lines.push_back("tv ended before the script ran out");
  for (const ExpectedText& want : shot.expected) {
    const std::string seen = textAt(screen.pixels.data(), want.x, want.y, static_cast<int>(want.text.size()));
    if (seen != want.text)
      lines.push_back("at (" + std::to_string(want.x) + ", " + std::to_string(want.y) + ") '" + cp437ToUtf8(seen) +
                      "' instead of '" + cp437ToUtf8(want.text) + "' (the script ran out in " + screen.waiter + ")");
  }
  return lines;
}

bool reported(const Shot& shot, const Screen& screen) {
  const std::vector<std::string> lines = misses(shot, screen);
  for (const std::string& line : lines)
    std::fprintf(stderr, "docpictures: %s: the script did not reach its screen: %s\n", shot.name.c_str(),
                 line.c_str());
  return lines.empty();
}

void save(const Screen& screen, const std::string& path) {
  saveScreenPng(path, screen.pixels.data(), screen.colours.data(), 1);
}

// The picture at `path` as RGB bytes, row by row; empty when it cannot be read.
std::vector<uint8_t> readPng(const std::string& path, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  width = image.width;
  height = image.height;
  return rgb;
}

// Whether the picture of `screen` equals the one at `committed`, pixel for pixel.
bool samePicture(const Screen& screen, const std::string& committed, std::string& why) {
  Scratch scratch;
  const std::string fresh = scratch.path + "/fresh.png";
  save(screen, fresh);
  unsigned w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  const std::vector<uint8_t> now = readPng(fresh, w1, h1);
  const std::vector<uint8_t> then = readPng(committed, w2, h2);
  if (then.empty()) {
    why = committed + " cannot be read as a PNG picture";
    return false;
  }
  if (w1 != w2 || h1 != h2 || now != then) {
    why = committed + " differs from what its script shows now";
    return false;
  }
  return true;
}

int writeAll(const std::string& dir) {
  std::filesystem::create_directories(dir);
  std::string names;
  for (const Shot& shot : allShots()) {
    const Screen screen = runShot(shot);
    reported(shot, screen);
    save(screen, dir + "/" + shot.name + ".png");
    names += shot.name + ".png\n";
  }
  std::ofstream(dir + "/bilder.txt") << names;
  return 0;
}

int checkAll(const std::string& images) {
  int failed = 0;
  int passed = 0;
  for (const Shot& shot : allShots()) {
    const Screen screen = runShot(shot);
    bool good = reported(shot, screen);
    if (good && shot.readme) {
      std::string why;
      good = samePicture(screen, images + "/" + shot.name + ".png", why);
      if (!good)
        std::fprintf(stderr, "docpictures: %s: %s; if the screen was changed on purpose, write it anew with "
                     "`docpictures readme %s`\n", shot.name.c_str(), why.c_str(), images.c_str());
    }
    good ? ++passed : ++failed;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

int writeReadme(const std::string& images) {
  int failed = 0;
  std::filesystem::create_directories(images);
  for (const Shot& shot : allShots()) {
    if (!shot.readme) continue;
    const Screen screen = runShot(shot);
    if (!reported(shot, screen)) {
      ++failed;
      continue;
    }
    save(screen, images + "/" + shot.name + ".png");
  }
  return failed == 0 ? 0 : 1;
}

int find(const std::string& name, const std::string& text) {
  for (const Shot& shot : allShots()) {
    if (shot.name != name) continue;
    const Screen screen = runShot(shot);
    const std::string wanted = utf8ToCp437(text);
    const int length = static_cast<int>(wanted.size());
    for (int y = 0; y + 8 <= ScreenHeight; ++y)
      for (int x = 0; x + 8 * length <= ScreenWidth; ++x)
        if (textAt(screen.pixels.data(), x, y, 1)[0] == wanted[0] &&
            textAt(screen.pixels.data(), x, y, length) == wanted)
          std::printf("%d %d\n", x, y);
    std::printf("(the script ran out in %s)\n", screen.waiter.c_str());
    return 0;
  }
  std::fprintf(stderr, "docpictures: no picture %s\n", name.c_str());
  return 2;
}

int usage() {
  std::fputs("Usage: docpictures write DIR | check IMAGES | readme IMAGES | books DIR | dosbooks DIR | find NAME TEXT\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "write") return writeAll(args[1]);
    if (args.size() == 2 && args[0] == "check") return checkAll(args[1]);
    if (args.size() == 2 && args[0] == "readme") return writeReadme(args[1]);
    if (args.size() == 2 && (args[0] == "books" || args[0] == "dosbooks")) {
      std::string dir = std::filesystem::absolute(args[1]).lexically_normal().string();
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      writeExampleBooks(dir, args[0] == "books" ? ExampleKind::Household : ExampleKind::DosCopy, false);
      return 0;
    }
    if (args.size() == 3 && args[0] == "find") return find(args[1], args[2]);
  } catch (const FileError& error) {
    std::fprintf(stderr, "docpictures: %s\n", fileErrorMessage(error).c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "docpictures: %s\n", error.what());
    return 1;
  }
  return usage();
}
