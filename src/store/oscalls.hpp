// The one door to the operating system's file calls. Every file access of the program goes
// through this table, so that a test can make any single call fail.
#pragma once

#include <dirent.h>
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
};

// The table in use; starts as the real calls.
extern OsCalls osCalls;

// The real calls, for restoring the table after a test.
OsCalls realOsCalls();
