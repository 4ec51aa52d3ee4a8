/*
 * Writes a small shell script named lp and puts its directory in front of the old PATH, so that an
 * lp looked up by name from this process or its children is the script. The destructor puts the
 * old PATH back.
 */
#include "support/fakeprinter.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

FakePrinter::FakePrinter(const std::string& dir, int status)
    : bin(dir + "bin"), received(dir + "lp-received"), pidFile(dir + "lp-pid") {
  const char* path = std::getenv("PATH");
  oldPath = path ? path : "";
  if (::mkdir(bin.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + bin);
  std::ofstream script(bin + "/lp");
  // exec keeps the shell's process id, so the number in pidFile is also that of the sleep.
  if (status == Hangs)
    script << "#!/bin/sh\necho $$ > '" << pidFile << "'\ncat > '" << received << "'\nexec sleep 600\n";
  else
    script << "#!/bin/sh\ncat > '" << received << "'\nexit " << status << "\n";
  script.close();
  if (!script || ::chmod((bin + "/lp").c_str(), 0755) != 0) throw std::runtime_error("cannot write " + bin + "/lp");
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
}

FakePrinter::~FakePrinter() { ::setenv("PATH", oldPath.c_str(), 1); }
