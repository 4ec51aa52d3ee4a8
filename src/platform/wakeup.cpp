#include "platform/wakeup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> readEnd{-1};
std::atomic<int> writeEnd{-1};

void writeByte(char byte) {
  const int fd = writeEnd.load();
  if (fd < 0) return;
  const int saved = errno;  // a handler must leave errno as it found it
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved;
}

}  // namespace

void openWakeupPipe() {
  if (readEnd.load() >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  // The writer must never block inside a handler; the reader blocks on purpose.
  fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  writeEnd.store(ends[1]);
  readEnd.store(ends[0]);
}

void wakeFromSignal() { writeByte('w'); }

int wakeupReadEnd() { return readEnd.load(); }

void stopWakeupReader() { writeByte(StopReaderByte); }
