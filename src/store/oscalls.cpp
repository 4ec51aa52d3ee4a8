#include "store/oscalls.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// No descriptor outlives an exec (the printer's lp, the tv the launcher becomes): the books'
// lock above all goes with the program that took it.
int openFile(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }

}  // namespace

OsCalls realOsCalls() {
  return OsCalls{openFile,   ::close,    ::pread,   ::pwrite,      ::ftruncate, ::fsync, ::fstat,
                 ::rename,   ::unlink,   ::readlink, ::chdir,     ::mkdir,     ::flock, ::getcwd,
                 ::opendir,  ::readdir,  ::closedir, ::realpath,  ::pipe2,     ::posix_spawn,
                 ::write,    ::poll,     ::waitpid,  ::read,      ::stat,      ::access,
                 ::fchmod};
}

OsCalls osCalls = realOsCalls();
