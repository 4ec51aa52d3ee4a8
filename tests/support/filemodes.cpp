/*
 * Reads, sets and compares permission bits. recordCreations puts an open into osCalls that notes
 * the mode of each file opened with O_CREAT, and bornMoreOpenThanTheyEnd later compares those
 * notes with the files under their final names. That open stays in place until osCalls is set
 * again.
 */
#include "support/filemodes.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

#include "store/oscalls.hpp"

namespace {

std::vector<std::pair<std::string, mode_t>> created;

}  // namespace

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path);
  // The mask drops the file type and keeps the set-id and sticky bits along with the nine
  // permissions.
  return info.st_mode & 07777;
}

void setMode(const std::string& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path);
}

// umask sets the new mask and returns the old one in the same call. It holds for the whole
// process.
UmaskFor::UmaskFor(mode_t mask) : previous(::umask(mask)) {}

UmaskFor::~UmaskFor() { ::umask(previous); }

void recordCreations() {
  created.clear();
  osCalls.open = [](const char* path, int flags, mode_t mode) {
    const int fd = realOsCalls().open(path, flags, mode);
    struct stat info {};
    if (fd >= 0 && (flags & O_CREAT) && ::fstat(fd, &info) == 0) created.emplace_back(path, info.st_mode & 07777);
    return fd;
  };
}

const std::vector<std::pair<std::string, mode_t>>& creations() { return created; }

std::string moreOpenThan(mode_t mode, mode_t limit) {
  // Compared bit by bit, not by size: 0604 against 0640 is more open by 0004 although it is the
  // smaller number.
  if ((mode & ~limit) == 0) return "";
  return octal(mode) + " is more open than " + octal(limit) + " by " + octal(mode & ~limit);
}

std::vector<std::string> bornMoreOpenThanTheyEnd() {
  std::vector<std::string> found;
  for (const auto& [temporary, born] : created) {
    const std::string landing = temporary.substr(0, temporary.size() - 1);
    struct stat info {};
    if (temporary.back() != '~') found.push_back(temporary + ": no temporary file");
    else if (::stat(landing.c_str(), &info) == 0 && !moreOpenThan(born, info.st_mode & 07777).empty())
      found.push_back(temporary + ": " + moreOpenThan(born, info.st_mode & 07777));
  }
  return found;
}
