// Counting and failing the program's calls to the system: every call through osCalls is
// counted, and the call with a given number (or every call from it on that needs room on the
// disk) can be made to fail, to show that a failure at any instant leaves every file as it
// was before its operation or as it is after it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

enum class Fault {
  Error,     // the call fails with EIO
  DiskFull,  // the call fails with ENOSPC
  Short,     // a read or write moves nothing (returns 0); other calls fail with EIO
  // The disk stays full: from the call numbered failAt on, every call that needs room on the
  // disk (pwrite, write, fsync, ftruncate, rename, mkdir, an open that creates) fails with
  // ENOSPC; reads and erasures go on working.
  DiskStaysFull,
};

// Puts counting calls into osCalls; the call numbered failAt (from 1) fails as `fault`,
// every other call is the real one (DiskStaysFull: the calls from failAt on that need room).
// failAt 0 fails none.
void injectFaults(long failAt, Fault fault);
// The number of calls made since injectFaults, and of those that change the disk (writes,
// renames, erasures).
long callsCounted();
long changesCounted();
// The real calls again.
void stopInjecting();

// The rename numbered `n` from now on (from 1) fails with EIO, every other call is the real one:
// as a crash between the renames of a change set leaves it, its journal still there.
void failRename(int n);

// Every file below `dir` (leftover temporary files, named "...~", excepted) with its bytes,
// by path relative to dir; a symbolic link to a file with the bytes of its target.
std::map<std::string, std::vector<uint8_t>> treeSnapshot(const std::string& dir);

// Puts the files below `dir` back as a snapshot has them: every other file is removed. A
// symbolic link to a file is left in place, and the snapshot's bytes for it go to its target.
void restoreTree(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files);

// Runs `work` in a child process and kills it with SIGKILL at a random instant from 0 to
// `latestMicroseconds` after it was started; returns once the child is gone.
void killAtRandomInstant(const std::function<void()>& work, long latestMicroseconds, std::mt19937& random);

// The positive count an environment variable gives for a long run, else `fallback`.
long countFromEnvironment(const char* variable, long fallback);
