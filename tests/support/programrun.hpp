// Runs a program as a child process for tests: its exit code and what it wrote on standard
// output and standard error, optionally with a file on standard input and extra environment.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct Ran {
  int code = -1;  // the exit code, or 128 + the signal
  std::string out;
  std::string err;
};

// `program` is a path, or a name looked up on PATH. Runs without a display; output goes
// through temporary files in the current directory.
Ran runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& stdinFile = "",
               const std::vector<std::pair<std::string, std::string>>& environment = {});

// True when `name` is a program on PATH.
bool programOnPath(const std::string& name);

// runProgram for a program that might hang: one still running after `seconds` is killed
// (SIGKILL), and its code is 128 + 9.
Ran runProgramWithin(int seconds, const std::string& program, const std::vector<std::string>& arguments);

// `work` in a child process, its answer the exit code, killed like runProgramWithin after
// `seconds`; what it writes goes where the test's own output goes.
int runInChildWithin(int seconds, const std::function<int()>& work);
