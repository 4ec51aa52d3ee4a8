#include "reports/reportoutput.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.hpp"
#include "platform/cp437.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "store/accountfiles.hpp"
#include "store/fileerror.hpp"
#include "ui/menu.hpp"
#include "ui/messagebox.hpp"

extern char** environ;

bool screenOutput = false;

const std::string SeparatorLine(79, '\xC4');

namespace {

// Hands the text to the spooler on lp's standard input; lp's own reply ("request id is ...")
// is not for the user of a window. Started without a shell, so no text becomes a command.
// False when lp cannot be started, does not read it all or ends with a nonzero status.
bool sendToPrinter(const std::string& text) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char program[] = "lp";
  char* arguments[] = {program, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "lp", &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (spawned != 0) {
    close(pipeEnds[1]);
    return false;
  }

  // An lp that ends without reading everything fails the report; the signal would end the
  // program.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  bool written = true;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = write(pipeEnds[1], text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      written = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  close(pipeEnds[1]);
  sigaction(SIGPIPE, &previous, nullptr);

  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return false;
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string cp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char byte : text) {
    const char32_t c = Cp437Unicode[static_cast<uint8_t>(byte)];
    appendUtf8(out, c == 0 ? U' ' : c);
  }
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
