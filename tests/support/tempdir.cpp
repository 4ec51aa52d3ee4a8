/*
 * Gives a test a working directory of its own and reads and writes whole files. ScratchDir changes
 * the directory of the whole process, so scratch directories must end in the reverse order of
 * their making. The fixture readers use the fixed TALVERO_FIXTURES directory instead and so work
 * from anywhere.
 */
#include "store/changeset.hpp"
#include "support/tempdir.hpp"

#include "store/recordfile.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
  previous = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "talvero-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern names the new directory from
  // here on.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern + "/";
  std::filesystem::current_path(pattern);
}

ScratchDir::~ScratchDir() {
  // The real calls come back first, so that an injected fault cannot strike during the clean-up.
  osCalls = realOsCalls();
  discardChanges();  // files a test left open or unsaved belong to this directory
  std::error_code ignored;
  // The process leaves the directory before it is removed. Errors go to `ignored`, because an
  // exception leaving a destructor would end the test program.
  std::filesystem::current_path(previous, ignored);
  // A test may have taken its own rights to the directory away, and without them the entries could
  // not be removed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fileText(const std::string& name) {
  const std::vector<uint8_t> bytes = fileBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

std::string textFixture(const std::string& fixtureName, const std::string& lineEnd) {
  std::string text;
  for (const uint8_t c : fileBytes(std::string(TALVERO_FIXTURES) + "/" + fixtureName)) {
    if (c == '\n') text += lineEnd;
    else text += static_cast<char>(c);
  }
  return text;
}

void writeFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

bool pathExists(const std::string& name) { return std::filesystem::exists(name); }

std::vector<uint8_t> hexFixture(const std::string& fixtureName) {
  std::ifstream in(std::string(TALVERO_FIXTURES) + "/" + fixtureName);
  if (!in) throw std::runtime_error("missing fixture " + fixtureName);
  std::vector<uint8_t> bytes;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "zeros") {
        // The line "4D zeros 3 1A" gives the bytes 4D 00 00 00 1A.
        size_t count = 0;
        words >> count;
        bytes.insert(bytes.end(), count, 0);
      } else {
        // A word that does not start as a hexadecimal number makes stoul throw, so a misspelt
        // fixture stops the test.
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
      }
    }
  }
  return bytes;
}
