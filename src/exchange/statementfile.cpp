#include "exchange/statementfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "exchange/statement.hpp"
#include "store/oscalls.hpp"

namespace {

constexpr off_t MaxStatementBytes = 64L * 1024 * 1024;

}  // namespace

std::string fileText(const std::string& path, const std::string& shown, const std::string& kind) {
  const auto refused = [&shown](const std::string& why) { return StatementError{shown, "", why}; };
  const int handle = osCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (handle < 0) {
    const int error = errno;
    throw refused(error == ENOENT ? std::string("die Datei gibt es nicht")
                                  : std::string("l\xC3\xA4sst sich nicht lesen: ") + std::strerror(error));
  }
  std::string bytes;
  struct stat status{};
  std::string why;
  if (osCalls.fstat(handle, &status) != 0) {
    why = std::string("l\xC3\xA4sst sich nicht lesen: ") + std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    why = "ist ein Verzeichnis, kein " + kind;
  } else if (!S_ISREG(status.st_mode)) {
    why = S_ISFIFO(status.st_mode) ? "ist keine gew\xC3\xB6hnliche Datei, sondern eine Pipe (FIFO)"
                                   : "ist keine gew\xC3\xB6hnliche Datei, sondern ein Ger\xC3\xA4t oder Socket";
  } else if (status.st_size > MaxStatementBytes) {
    why = "ist gr\xC3\xB6\xC3\x9F" "er als 64 MiB; so gro\xC3\x9F ist kein " + kind;
  } else {
    bytes.resize(static_cast<size_t>(status.st_size));
    size_t got = 0;
    // A file that grows while it is read is read up to the limit and refused beyond it.
    for (;;) {
      if (got == bytes.size()) {
        if (bytes.size() > static_cast<size_t>(MaxStatementBytes)) break;
        bytes.resize(std::min(bytes.size() + 65536, static_cast<size_t>(MaxStatementBytes) + 1));
      }
      const ssize_t n = osCalls.read(handle, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::string("l\xC3\xA4sst sich nicht lesen: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (why.empty() && got > static_cast<size_t>(MaxStatementBytes))
      why = "ist gr\xC3\xB6\xC3\x9F" "er als 64 MiB; so gro\xC3\x9F ist kein " + kind;
    // An end before the size the file had when it was opened: it was cut while it was read,
    // and its first part alone would book as if it were the whole statement.
    if (why.empty() && got < static_cast<size_t>(status.st_size))
      why = "wurde beim Lesen k\xC3\xBCrzer; bitte noch einmal einlesen, wenn sie fertig geschrieben ist";
  }
  osCalls.close(handle);
  if (!why.empty()) throw refused(why);
  return bytes;
}
