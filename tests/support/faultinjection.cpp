/*
 * Replaces the entries of osCalls with versions that count each call and then either fail it or
 * pass it on to the real one. One set of counters serves all the replacements, so a call's number
 * is its place in the whole sequence, whatever its kind. A test typically calls injectFaults, runs
 * its operation, reads the counts and calls stopInjecting. The snapshot functions record and put
 * back a directory between such runs, and killAtRandomInstant covers a sudden death of the process
 * instead of a failed call.
 */
#include "support/faultinjection.hpp"

#include <fcntl.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "store/oscalls.hpp"
#include "support/tempdir.hpp"

namespace {

// These outlive each call because the replacements in osCalls capture nothing and find their state
// here.
long counted = 0;
long changing = 0;
long failing = 0;
Fault kind = Fault::Error;

// True when this call is to fail; errno is then set. A full disk fails only the calls that
// need room on it, and keeps failing them.
bool failsNow(const char* call = "", bool needsRoom = false) {
  // Numbers start at 1, so a failAt of 0 never equals the count.
  ++counted;
  // With failAt 3 and DiskStaysFull, a pread as call 3 still works and a pwrite as call 4 fails,
  // as does each later call that needs room. With the other kinds exactly call 3 fails, whatever
  // it is.
  const bool fails = kind == Fault::DiskStaysFull ? failing != 0 && counted >= failing && needsRoom : counted == failing;
  if (!fails) return false;
  if (std::getenv("TALVERO_FAULT_TRACE")) std::fprintf(stderr, "failing call %ld: %s\n", counted, call);
  // Set after the trace, since getenv and fprintf may change errno themselves.
  errno = kind == Fault::DiskFull || kind == Fault::DiskStaysFull ? ENOSPC : EIO;
  return true;
}

}  // namespace

// Starting again resets both counts, so the same operation can be run with failAt 1, 2, 3 and so
// on, each run numbered afresh. It also replaces a rename put in by failRename.
void injectFaults(long failAt, Fault fault) {
  counted = 0;
  changing = 0;
  failing = failAt;
  kind = fault;
  osCalls.open = [](const char* p, int f, mode_t m) {
    // The replacements go on to realOsCalls(); going through osCalls here would call the
    // replacement again without end.
    return failsNow("open", (f & O_CREAT) != 0) ? -1 : realOsCalls().open(p, f, m);
  };
  osCalls.close = [](int fd) {
    if (failsNow("close")) {
      realOsCalls().close(fd);  // the descriptor is gone all the same
      return -1;
    }
    return realOsCalls().close(fd);
  };
  osCalls.pread = [](int fd, void* b, size_t n, off_t o) -> ssize_t {
    // A Short read answers 0, which a caller sees as the end of the file, not as an error.
    if (failsNow("pread")) return kind == Fault::Short ? 0 : -1;
    return realOsCalls().pread(fd, b, n, o);
  };
  osCalls.read = [](int fd, void* b, size_t n) -> ssize_t {
    if (failsNow("read")) return kind == Fault::Short ? 0 : -1;
    return realOsCalls().read(fd, b, n);
  };
  osCalls.stat = [](const char* p, struct stat* i) { return failsNow("stat") ? -1 : realOsCalls().stat(p, i); };
  osCalls.access = [](const char* p, int m) { return failsNow("access") ? -1 : realOsCalls().access(p, m); };
  osCalls.pwrite = [](int fd, const void* b, size_t n, off_t o) -> ssize_t {
    // Counted before the outcome is known, so a change that is made to fail counts too.
    ++changing;
    if (failsNow("pwrite", true)) return kind == Fault::Short ? 0 : -1;
    return realOsCalls().pwrite(fd, b, n, o);
  };
  osCalls.ftruncate = [](int fd, off_t l) { return failsNow("ftruncate", true) ? -1 : realOsCalls().ftruncate(fd, l); };
  osCalls.fsync = [](int fd) { return failsNow("fsync", true) ? -1 : realOsCalls().fsync(fd); };
  osCalls.fchmod = [](int fd, mode_t m) {
    ++changing;
    return failsNow("fchmod") ? -1 : realOsCalls().fchmod(fd, m);
  };
  osCalls.fstat = [](int fd, struct stat* i) { return failsNow("fstat") ? -1 : realOsCalls().fstat(fd, i); };
  osCalls.rename = [](const char* a, const char* b) {
    ++changing;
    return failsNow("rename", true) ? -1 : realOsCalls().rename(a, b);
  };
  osCalls.unlink = [](const char* p) {
    ++changing;
    return failsNow("unlink") ? -1 : realOsCalls().unlink(p);
  };
  osCalls.readlink = [](const char* p, char* b, size_t n) -> ssize_t {
    return failsNow("readlink") ? -1 : realOsCalls().readlink(p, b, n);
  };
  osCalls.chdir = [](const char* p) { return failsNow("chdir") ? -1 : realOsCalls().chdir(p); };
  osCalls.mkdir = [](const char* p, mode_t m) { return failsNow("mkdir", true) ? -1 : realOsCalls().mkdir(p, m); };
  osCalls.flock = [](int fd, int op) { return failsNow("flock") ? -1 : realOsCalls().flock(fd, op); };
  osCalls.getcwd = [](char* b, size_t n) -> char* { return failsNow("getcwd") ? nullptr : realOsCalls().getcwd(b, n); };
  osCalls.opendir = [](const char* p) -> DIR* { return failsNow("opendir") ? nullptr : realOsCalls().opendir(p); };
  // A null from readdir also means the end of the directory; only the errno set by failsNow tells
  // the two apart.
  osCalls.readdir = [](DIR* d) -> dirent* { return failsNow("readdir") ? nullptr : realOsCalls().readdir(d); };
  osCalls.closedir = [](DIR* d) {
    if (failsNow("closedir")) {
      // The stream is really closed although a failure is reported, so an injected fault leaks no
      // descriptor.
      realOsCalls().closedir(d);
      return -1;
    }
    return realOsCalls().closedir(d);
  };
  osCalls.realpath = [](const char* p, char* r) -> char* {
    return failsNow("realpath") ? nullptr : realOsCalls().realpath(p, r);
  };
  osCalls.pipe2 = [](int ends[2], int f) { return failsNow("pipe2") ? -1 : realOsCalls().pipe2(ends, f); };
  // posix_spawn answers its error instead of setting errno.
  osCalls.posix_spawn = [](pid_t* c, const char* p, const posix_spawn_file_actions_t* a, const posix_spawnattr_t* t,
                           char* const v[], char* const e[]) {
    return failsNow("posix_spawn") ? errno : realOsCalls().posix_spawn(c, p, a, t, v, e);
  };
  osCalls.write = [](int fd, const void* b, size_t n) -> ssize_t {
    ++changing;
    if (failsNow("write", true)) return kind == Fault::Short ? 0 : -1;
    return realOsCalls().write(fd, b, n);
  };
  osCalls.poll = [](pollfd* w, nfds_t n, int t) { return failsNow("poll") ? -1 : realOsCalls().poll(w, n, t); };
  osCalls.waitpid = [](pid_t c, int* s, int o) -> pid_t {
    return failsNow("waitpid") ? -1 : realOsCalls().waitpid(c, s, o);
  };
}

long callsCounted() { return counted; }

long changesCounted() { return changing; }

// Only the calls are put back; both counts keep their values and can still be read afterwards.
void stopInjecting() { osCalls = realOsCalls(); }

namespace {
int renamesLeft = 0;
}  // namespace

// Only rename is replaced, so other replacements stay as they are. With n = 2 the first rename
// leaves 1 and goes through, the second reaches 0 and fails, and later ones go below 0 and go
// through.
void failRename(int n) {
  renamesLeft = n;
  osCalls.rename = [](const char* from, const char* to) {
    if (--renamesLeft == 0) {
      errno = EIO;
      return -1;
    }
    return realOsCalls().rename(from, to);
  };
}

std::map<std::string, std::vector<uint8_t>> treeSnapshot(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    if (path.back() == '~') continue;
    files[std::filesystem::relative(entry.path(), dir).string()] = fileBytes(path);
  }
  return files;
}

void restoreTree(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files) {
  // Directories are walked but not recorded, so an empty one leaves no trace in the snapshot.
  std::vector<std::filesystem::path> present;
  // A symbolic link stays: the snapshot's bytes are written through it into its target.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && !entry.is_symlink()) present.push_back(entry.path());
  // Removal waits until the walk is over, because deleting entries under a running directory
  // iterator leaves it unspecified what the iterator still sees.
  for (const auto& path : present) std::filesystem::remove(path);
  // Directories are not created here: if one that held a file of the snapshot is gone,
  // writeFileBytes throws.
  for (const auto& [path, bytes] : files) writeFileBytes(dir + "/" + path, bytes);
}

void killAtRandomInstant(const std::function<void()>& work, long latestMicroseconds, std::mt19937& random) {
  const pid_t child = ::fork();
  if (child == 0) {
    // _exit ends the child without running the test program's exit handlers or flushing stdio
    // buffers copied from the parent.
    work();
    ::_exit(0);
  }
  // 0 is included, so the child may die before `work` has begun; it may also finish before the
  // signal comes.
  std::uniform_int_distribution<long> instant(0, latestMicroseconds);
  ::usleep(static_cast<useconds_t>(instant(random)));
  ::kill(child, SIGKILL);
  // A child that ended early stays a zombie until this wait, so its id cannot have passed to
  // another process when the signal is sent.
  int status = 0;
  ::waitpid(child, &status, 0);
}

long countFromEnvironment(const char* variable, long fallback) {
  const char* text = std::getenv(variable);
  // atol reads a leading number: "500" gives 500, while "abc", "0" and "-3" give the fallback.
  return text && std::atol(text) > 0 ? std::atol(text) : fallback;
}
