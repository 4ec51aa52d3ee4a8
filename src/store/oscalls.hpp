// The one door to the operating system's calls. Every file access of the programs, and the
// printer's pipe and process, goes through this table, so that a test can make any single
// call fail. (platform lies below store and makes its few calls itself.)
#pragma once

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>

struct OsCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* info);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  ssize_t (*readlink)(const char* path, char* buffer, size_t size);
  int (*chdir)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
  int (*flock)(int fd, int operation);
  char* (*getcwd)(char* buffer, size_t size);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* dir);
  int (*closedir)(DIR* dir);
  char* (*realpath)(const char* path, char* resolved);
  // The printer: lp is started with a pipe on its standard input and waited for.
  int (*pipe2)(int ends[2], int flags);
  int (*posix_spawn)(pid_t* child, const char* path, const posix_spawn_file_actions_t* actions,
                     const posix_spawnattr_t* attributes, char* const arguments[], char* const environment[]);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*poll)(pollfd* watched, nfds_t count, int timeout);
  pid_t (*waitpid)(pid_t child, int* status, int options);
  // Reading a statement whole, whatever it is; looking at a path without opening it.
  ssize_t (*read)(int fd, void* buffer, size_t count);
  int (*stat)(const char* path, struct stat* info);
  int (*access)(const char* path, int mode);
  // A new file made exactly as open as the one it replaces, whatever the umask took off.
  int (*fchmod)(int fd, mode_t mode);
};

// The table in use; starts as the real calls.
extern OsCalls osCalls;

// The real calls, for restoring the table after a test.
OsCalls realOsCalls();
