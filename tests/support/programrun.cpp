/*
 * Forks a child, lets it run a program or a function, and turns its wait status into one number.
 * The run functions for programs share runProgramUntil, which sends the child's output to two
 * files, waits, reads them back and deletes them. runInChildWithin does without files and without
 * exec. Both paths wait through waitForChild, where a deadline of 0 seconds means waiting for as
 * long as it takes.
 */
#include "support/programrun.hpp"

#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "support/tempdir.hpp"

namespace {

// The child's wait status, or that of SIGKILL once `seconds` have passed (0: no deadline).
int waitForChild(pid_t pid, int seconds) {
  int status = 0;
  if (seconds <= 0) {
    ::waitpid(pid, &status, 0);
    return status;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // With WNOHANG, waitpid gives 0 while the child is still running. After the kill it is called
  // once more, so that no zombie stays and status holds the signal.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    ::usleep(10000);  // a poll of the condition, not a wait for it
  }
  return status;
}

Ran runProgramUntil(int seconds, const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& stdinFile, const std::vector<std::pair<std::string, std::string>>& environment) {
  // The names are fixed and relative, so two runs at the same time in one directory would
  // overwrite each other's output.
  const std::string out = "program.out";
  const std::string err = "program.err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    // Without an input file the program reads end of file at once, instead of waiting on the
    // terminal of the test.
    const int inFd = ::open(stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp needs the closing null pointer. It returns only if the program could not be started,
    // and the run then shows exit code 126.
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(126);
  }
  const int status = waitForChild(pid, seconds);
  Ran ran;
  // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.out = fileText(out);
  ran.err = fileText(err);
  ::unlink(out.c_str());
  ::unlink(err.c_str());
  return ran;
}

}  // namespace

Ran runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& stdinFile,
               const std::vector<std::pair<std::string, std::string>>& environment) {
  return runProgramUntil(0, program, arguments, stdinFile, environment);
}

Ran runProgramWithin(int seconds, const std::string& program, const std::vector<std::string>& arguments) {
  return runProgramUntil(seconds, program, arguments, "", {});
}

int runInChildWithin(int seconds, const std::function<int()>& work) {
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The parent sees only the low eight bits of this answer: 256 would arrive as 0.
    const int code = work();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
  }
  const int status = waitForChild(pid, seconds);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool programOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t from = 0;
  while (from <= dirs.size()) {
    // The last entry has no colon behind it, so npos is cut to the length. For "/bin:/usr/bin",
    // colon is 4 and then 13; from becomes 5 and then 14, past the length, which ends the loop. An
    // empty entry has colon equal to from and is passed over.
    const size_t colon = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, colon - from) + "/" + name;
    if (colon > from && ::access(candidate.c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}
