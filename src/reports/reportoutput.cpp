#include "reports/reportoutput.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/utf8.hpp"
#include "platform/backend.hpp"
#include "platform/console.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "ui/menu.hpp"
#include "ui/messagebox.hpp"

extern char** environ;

bool screenOutput = false;

const std::string SeparatorLine(79, '\xC4');

namespace {

// The lp that PATH names, looked for only in its absolute directories: an empty or relative
// entry means the current directory, which here is the data directory, and no program
// from there is ever run. "" when there is none.
std::string printerProgram() {
  const char* path = std::getenv("PATH");
  const std::string entries = path ? path : "/bin:/usr/bin";
  for (size_t start = 0; start <= entries.size();) {
    size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    const std::string dir = entries.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    const std::string program = dir + (dir.back() == '/' ? "lp" : "/lp");
    struct stat info {};
    if (osCalls.stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && osCalls.access(program.c_str(), X_OK) == 0)
      return program;
  }
  return "";
}

// lp and whatever it started end: they form a process group of their own.
void endPrinter(pid_t child) {
  ::kill(-child, SIGKILL);
  int status = 0;
  while (osCalls.waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Hands the text to the spooler on lp's standard input; lp's own reply ("request id is ...")
// is not for the user of a window. Started without a shell, so no text becomes a command.
// Meanwhile the window is served (drawn, its input taken, a close request obeyed), and an lp
// still busy after 30 s on the program's clock is ended. False when lp cannot be started,
// does not read it all, ends with a nonzero status or had to be ended.
bool sendToPrinter(const std::string& text) {
  const std::string program = printerProgram();
  if (program.empty()) return false;
  int pipeEnds[2];
  if (osCalls.pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  char name[] = "lp";
  char* arguments[] = {name, nullptr};
  pid_t child = 0;
  const int spawned = osCalls.posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  osCalls.close(pipeEnds[0]);
  if (spawned != 0) {
    osCalls.close(pipeEnds[1]);
    return false;
  }
  int input = pipeEnds[1];
  fcntl(input, F_SETFL, O_NONBLOCK);
  fcntl(input, F_SETPIPE_SZ, 1 << 20);  // a long report in few rounds, where the system allows it
  const int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));

  // An lp that ends without reading everything fails the report; the signal would end the
  // program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  const auto letGo = [&] {
    if (input >= 0) osCalls.close(input);
    if (exited >= 0) osCalls.close(exited);
    sigaction(SIGPIPE, &previous, nullptr);
  };

  const uint32_t started = backend().milliseconds();
  bool written = true;
  size_t done = 0;
  try {
    for (;;) {
      while (input >= 0 && done < text.size()) {
        const ssize_t put = osCalls.write(input, text.data() + done, text.size() - done);
        if (put > 0) {
          done += static_cast<size_t>(put);
        } else if (put < 0 && errno == EINTR) {
          continue;
        } else {
          if (put == 0 || errno != EAGAIN) {
            written = false;
            osCalls.close(input);
            input = -1;
          }
          break;
        }
      }
      if (input >= 0 && done == text.size()) {
        osCalls.close(input);  // the end of the report for lp
        input = -1;
      }
      int status = 0;
      const pid_t ended = osCalls.waitpid(child, &status, WNOHANG);
      if (ended == child) {
        letGo();
        return written && done == text.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      if (ended < 0 && errno != EINTR) {
        letGo();
        return false;
      }
      if (backend().milliseconds() - started >= 30000) {
        endPrinter(child);
        letGo();
        return false;
      }
      // Until lp reads or ends, at most 10 ms in the operating system; without either, the
      // window's wait until the next look 100 ms after this one on the program's clock, which
      // a closed window ends. The window is served on every round.
      pollfd watched[2];
      nfds_t count = 0;
      if (input >= 0) watched[count++] = {input, POLLOUT, 0};
      if (exited >= 0) watched[count++] = {exited, POLLIN, 0};
      const uint32_t before = backend().milliseconds();
      const bool ready = osCalls.poll(watched, count, 10) != 0;
      const uint32_t spent = backend().milliseconds() - before;
      waitForUserOrTimeout(ready || spent >= 100 ? 0 : static_cast<int>(100 - spent));
    }
  } catch (...) {
    // The window was closed (or the program otherwise unwinds) while lp is busy.
    endPrinter(child);
    letGo();
    throw;
  }
}

}  // namespace

std::string cp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  appendCp437AsUtf8(out, text);
  return out;
}

OutputMedium chooseOutputMedium(ReportTarget& target, const std::string& diskFileName) {
  target = ReportTarget{};
  screenOutput = false;
  for (;;) {
    setMenuItems("Ausgabemedium bestimmen", {"Drucker", "Datentr\x84ger", "Bildschirm", "Ende"});
    switch (popupMenu(200, 100, 15, 8, 7, menuItems, true, false)) {
      case 1:
        target.medium = OutputMedium::Printer;
        return target.medium;
      case 2:
        // The file itself is made at the first line, so a report left before it keeps the old one.
        target.medium = OutputMedium::Disk;
        target.diskFileName = diskFileName;
        return target.medium;
      case 3:
        target.medium = OutputMedium::Screen;
        screenOutput = true;
        return target.medium;
      case 4:
      case 0:
        return OutputMedium::None;
      default:
        break;  // a digit above the menu's items: the menu again
    }
  }
}

void writeReportLine(ReportTarget& target, const std::string& text) {
  switch (target.medium) {
    case OutputMedium::Screen:
      consoleWrite(text + "\r\n");
      break;
    case OutputMedium::Printer:
      target.printerText += cp437ToUtf8(text);
      target.printerText += '\n';
      break;
    case OutputMedium::Disk:
      if (!target.created) {
        target.file = createRecordFile(InstallPath + target.diskFileName, 1);
        target.created = true;
      }
      appendBytes(target.file, cp437ToUtf8(text) + "\r\n");
      break;
    case OutputMedium::None:
      throw FileError{103, "Schreiben", "Ausgabe"};
  }
}

void pauseOnKey() {
  if (!screenOutput || !keyPressed()) return;
  biosWait(200);
  for (;;) {
    bool extended = false;
    const int key = readKeyCode(extended);
    if (!extended && (key == 13 || key == 27)) return;
  }
}

bool closeReportTarget(ReportTarget& target) {
  bool handedOver = true;
  switch (target.medium) {
    case OutputMedium::Disk:
      if (target.created) closeRecordFile(target.file);
      break;
    case OutputMedium::Printer:
      if (!target.printerText.empty()) handedOver = sendToPrinter(target.printerText);
      break;
    default:
      break;
  }
  target.medium = OutputMedium::None;
  screenOutput = false;
  // No printer is no reason to end the program: the report can still go to the disk or the
  // screen, and the caller offers its output menu again.
  if (!handedOver) messageBox(200, 160, 15, 8, 7, "Drucker nicht bereit !", "OK", "", true, false);
  return handedOver;
}
