// Test helpers for work on disk: a scratch directory made current for one test, and the
// raw bytes of files (and of the hand-written hex fixtures in tests/fixtures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/oscalls.hpp"

// Creates a fresh directory under the system's temp directory and makes it current;
// the destructor returns to the previous directory, removes the tree and restores osCalls.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path;  // ends in "/"
  std::string previous;
};

std::vector<uint8_t> fileBytes(const std::string& name);
std::string fileText(const std::string& name);  // the same bytes as a string
void writeFileBytes(const std::string& name, const std::vector<uint8_t>& bytes);
bool pathExists(const std::string& name);

// A text fixture (tests/fixtures/NAME, LF line ends) with `lineEnd` at the end of each line.
std::string textFixture(const std::string& fixtureName, const std::string& lineEnd);

// A fixture: hex byte pairs, "# comments" to the line's end, and "zeros N" for N zero bytes.
std::vector<uint8_t> hexFixture(const std::string& fixtureName);
