/*
 * Fills a neighbour of the output, its name plus "~", and removes it again when writing or
 * renaming fails.
 */
#include "wholefile.hpp"

#include <cstdio>
#include <fstream>

bool writeWholeFile(const char* tool, const std::string& output, const std::string& text) {
  const std::string temporary = output + "~";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so the check below also sees errors that surface only then, such
    // as a full disk.
    file.close();
    if (!file) {
      std::fprintf(stderr, "%s: %s cannot be written\n", tool, temporary.c_str());
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::fprintf(stderr, "%s: %s cannot be renamed to %s\n", tool, temporary.c_str(), output.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
