#include "platform/helperprocess.hpp"

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/input.hpp"

namespace {

// The child's end, whoever asks for it: the child and everything it started (the window's
// own processes) are one process group of their own.
extern "C" void endHelperGroup(int) { ::kill(0, SIGKILL); }

[[noreturn]] void runChild(pid_t parent, const sigset_t& watched, const std::function<void()>& work) {
  ::setpgid(0, 0);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = endHelperGroup;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &action, nullptr);  // the program's handler writes to descriptors closed here
  ::sigaction(SIGCHLD, &action, nullptr);
  // The parent's death, even by SIGKILL, ends the group as the parent's request would; a
  // parent gone before this was said is seen by the parent pid.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(0);
  // None of the program's descriptors: a copy of the books' lock would keep the books locked
  // after the program's end (and SDL's own child would copy it on).
  ::close_range(3, ~0U, 0);
  ::pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
  work();
  ::_exit(0);  // the parent's exit handlers and buffers are the parent's
}

void waitFor(pid_t child) {
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void runInHelperProcess(const std::function<void()>& work) {
  // Blocked before the child exists, so that none of the three is missed: they are taken
  // one by one below, never by a handler.
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGHUP);
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &watched, &before);
  // A request to end that the program's handler took already is not waited for again.
  if (quitSignalled()) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) runChild(parent, watched, work);
  if (child < 0) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    work();
    return;
  }
  for (;;) {
    const int signal = ::sigwaitinfo(&watched, nullptr);
    if (signal == SIGCHLD) {
      // Another child's end, or a stop, leaves the wait on.
      if (::waitpid(child, nullptr, WNOHANG) != 0) break;
    } else if (signal == SIGTERM || signal == SIGHUP) {
      ::kill(child, SIGTERM);
      waitFor(child);
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
