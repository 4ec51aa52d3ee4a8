// Permission bits in tests: a file's on disk, the umask set for one test, and the bits every
// file the program creates has at the very instant it comes to be (before any fchmod).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// The permission bits of the file at `path` (a link followed), and bits written as "0640".
mode_t modeOf(const std::string& path);
std::string octal(mode_t mode);
void setMode(const std::string& path, mode_t mode);

// The umask for as long as it lives; the one before is put back.
struct UmaskFor {
  explicit UmaskFor(mode_t mask);
  ~UmaskFor();
  UmaskFor(const UmaskFor&) = delete;
  UmaskFor& operator=(const UmaskFor&) = delete;
  mode_t previous;
};

// From now on every open through osCalls that creates a file records its path (as opened)
// and its permission bits on disk right after the open; the records since the last call.
void recordCreations();
const std::vector<std::pair<std::string, mode_t>>& creations();

// For every recorded "P~" whose P is there now: how it was born more open than P is, if it
// was ("" for none). Those whose P is gone (a journal) are left to the caller.
std::vector<std::string> bornMoreOpenThanTheyEnd();

// The bits of `mode` that `limit` lacks, as "0644 is more open than 0600 by 0044" for a
// test's message; "" when there are none.
std::string moreOpenThan(mode_t mode, mode_t limit);
