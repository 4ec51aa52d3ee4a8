#include "platform/helperprocess.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/input.hpp"
#include "support/tempdir.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Deadline = std::chrono::seconds(30);

// The work of the tests: it starts a process of its own, as SDL's message window does, says
// both pids in the file `said` and waits, as a window waits for its button.
void waitLikeAWindow(const std::string& said) {
  const pid_t started = ::fork();
  if (started == 0) {
    for (;;) ::pause();
  }
  std::ofstream(said + "~") << ::getpid() << ' ' << started << '\n';
  ::rename((said + "~").c_str(), said.c_str());
  for (;;) ::pause();
}

// The two pids of the file, once it is there.
bool readPids(const std::string& said, pid_t& helper, pid_t& started) {
  for (const auto end = Clock::now() + Deadline; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
    std::ifstream in(said);
    if (in >> helper >> started) return true;
  }
  return false;
}

// A process runs no more: it is gone, or a zombie its new parent has yet to reap.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name = line.rfind(')');
  return name != std::string::npos && line.substr(name + 2, 1) != "Z";
}

// Whatever a failing test leaves running is ended with it.
struct Leftovers {
  pid_t pids[2] = {0, 0};
  ~Leftovers() {
    for (const pid_t pid : pids)
      if (pid > 0 && running(pid)) ::kill(pid, SIGKILL);
  }
};

bool endsInTime(pid_t pid) {
  for (const auto end = Clock::now() + Deadline; Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (!running(pid)) return true;
  return false;
}

}  // namespace

TEST(HelperProcess, EndsWithTheProgramsOwnEndSignalsAndTakesAlongWhatItStarted) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchDir dir;
    const std::string said = dir.path + "pids";
    Leftovers leftovers;
    pid_t& helper = leftovers.pids[0];
    pid_t& started = leftovers.pids[1];
    const pthread_t program = ::pthread_self();
    std::thread asker([&] {
      sigset_t all;
      sigfillset(&all);
      ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
      if (!readPids(said, helper, started)) started = 0;
      ::pthread_kill(program, signal);
    });
    runInHelperProcess([&] { waitLikeAWindow(said); });
    asker.join();
    ASSERT_NE(started, 0) << "the work never began";
    EXPECT_FALSE(running(helper));  // reaped
    EXPECT_TRUE(endsInTime(started));
  }
}

TEST(HelperProcess, AProgramKilledOutrightLeavesNothingRunningAndNothingHeld) {
  ScratchDir dir;
  const std::string said = dir.path + "pids";
  const pid_t program = ::fork();
  if (program == 0) {
    // The program's lock, as tv holds its books.
    const int books = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (books < 0 || ::flock(books, LOCK_EX | LOCK_NB) != 0) ::_exit(1);
    runInHelperProcess([&] { waitLikeAWindow(said); });
    ::_exit(0);
  }
  ASSERT_GT(program, 0);
  Leftovers leftovers;
  pid_t& helper = leftovers.pids[0];
  pid_t& started = leftovers.pids[1];
  const bool began = readPids(said, helper, started);
  ::kill(program, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  ASSERT_TRUE(began) << "the work never began";
  const int books = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(::flock(books, LOCK_EX | LOCK_NB), 0) << "the lock outlived its program";
  ::close(books);
  EXPECT_TRUE(endsInTime(helper));
  EXPECT_TRUE(endsInTime(started));
}

TEST(HelperProcess, WorkThatEndsByItselfReturns) {
  ScratchDir dir;
  runInHelperProcess([&] { std::ofstream(dir.path + "done") << "ja"; });
  EXPECT_EQ(fileText(dir.path + "done"), "ja");
}

TEST(HelperProcess, ARequestToEndTakenBeforeItBeginsIsNotWaitedForAgain) {
  installSignalHandlers();
  ::raise(SIGTERM);
  ScratchDir dir;
  runInHelperProcess([&] { std::ofstream(dir.path + "shown") << "ja"; });
  EXPECT_FALSE(pathExists(dir.path + "shown"));
  resetInput();
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
}
