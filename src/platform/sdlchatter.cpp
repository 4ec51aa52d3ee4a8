/*
 * Redirects descriptor 2 to /dev/null around one callback, then restores it.
 */
#include "platform/sdlchatter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

void withLibraryChatterSilenced(const std::function<void()>& open) {
  std::fflush(stderr);
  const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Without a saved copy, stderr stays as it is, since nothing could restore it.
  const bool silenced = saved >= 0 && null >= 0 && dup2(null, 2) >= 0;
  if (null >= 0) close(null);
  open();
  if (silenced) {
    // Text still buffered drains into /dev/null, not the terminal.
    std::fflush(stderr);
    dup2(saved, 2);
  }
  if (saved >= 0) close(saved);
}
