#include "platform/sdlwakeup.hpp"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/wakeup.hpp"

namespace {

// Turns the bytes of the signal handlers' pipe into events, which end SDL's wait; signals
// themselves go to the other threads.
void readWakeups(int fd) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    char byte = 0;
    const ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == StopReaderByte) return;
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  }
}

}  // namespace

void startWakeupThread(std::thread& reader) {
  openWakeupPipe();
  if (wakeupReadEnd() >= 0) reader = std::thread(readWakeups, wakeupReadEnd());
}

void stopWakeupThread(std::thread& reader) {
  if (!reader.joinable()) return;
  stopWakeupReader();
  reader.join();
}
