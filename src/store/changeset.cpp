#include "store/changeset.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <set>

#include "store/booksnames.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"

namespace {

int changeSetDepth = 0;
void (*commitObserver)() = nullptr;

// One step of a change set: a file replaced by its new bytes in `target` + "~", or erased.
struct Step {
  bool erase = false;
  std::string path;    // the file as the program names it (absolute)
  std::string target;  // where the change lands: the file a link points at, else path itself
};

void doStep(const Step& step, bool recovering) {
  if (step.erase) {
    if (osCalls.unlink(step.path.c_str()) != 0 && !(recovering && errno == ENOENT))
      throwFileError(FileAccess::Other, "Löschen", baseName(step.path));
    return;
  }
  if (osCalls.rename(temporaryPathOf(step.target).c_str(), step.target.c_str()) != 0 && !(recovering && errno == ENOENT))
    throwFileError(FileAccess::Other, "Umbenennen", baseName(step.target));
}

// Something that is no file where a step must replace or erase one: a rename would fail
// there at every try. Answers what stands there, or nullptr.
const char* obstacleOf(const Step& step) {
  return step.erase ? eraseObstacle(step.path, baseName(step.path)) : replaceObstacle(step.target, baseName(step.path));
}

// Two names of one directory (the data directory may be a link).
bool sameDirectory(const std::string& a, const std::string& b) {
  struct stat info[2] {};
  const std::string* paths[] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const int fd = osCalls.open(paths[i]->c_str(), O_PATH | O_DIRECTORY, 0);
    if (fd < 0) throwFileError(FileAccess::Directory, "Schreiben", *paths[i]);
    const int got = osCalls.fstat(fd, &info[i]);
    const int error = errno;
    osCalls.close(fd);
    errno = error;
    if (got != 0) throwFileError(FileAccess::Directory, "Schreiben", *paths[i]);
  }
  return info[0].st_dev == info[1].st_dev && info[0].st_ino == info[1].st_ino;
}

// Where the journal of several steps lies, and its text. It names each file by its plain
// name: the account files lie in its data directory, the others in its installation
// directory (the one that holds the data directory). A set of other files, or of
// files spread otherwise, cannot be journaled and is refused before anything is written.
std::string journalFor(const std::vector<Step>& steps, std::string& text) {
  std::string dataDirectory;
  std::string installDirectory;
  for (const Step& step : steps) {
    const std::string name = baseName(step.path);
    std::string* home = isAccountFileName(name) ? &dataDirectory : isInstallationFileName(name) ? &installDirectory : nullptr;
    const std::string dir = directoryOf(step.path);
    if (home && home->empty()) *home = dir;
    if (!home || *home != dir)
      throw FileError{5, "Schreiben", name, "eine Änderung mehrerer Dateien umfasst nur Dateien der Bücher"};
    text += step.erase ? "U\t" + name + "\n" : "R\t" + name + "~\t" + name + "\n";
  }
  if (!dataDirectory.empty() && !installDirectory.empty() && !sameDirectory(installDirectory + "/" + DataDirectoryName, dataDirectory))
    throw FileError{5, "Schreiben", SettingsFileName, "eine Änderung mehrerer Dateien umfasst nur Dateien der Bücher"};
  return (dataDirectory.empty() ? installDirectory : dataDirectory) + "/" + JournalName;
}

}  // namespace

ChangeSet::ChangeSet() { ++changeSetDepth; }

ChangeSet::~ChangeSet() {
  if (done) return;
  --changeSetDepth;
  // Left by an exception: what it changed never reaches the disk.
  if (changeSetDepth == 0) discardChanges();
}

void ChangeSet::commit() {
  done = true;
  --changeSetDepth;
  if (changeSetDepth == 0) commitChanges();
}


bool insideChangeSet() { return changeSetDepth != 0; }

void enterChangeSet() { ++changeSetDepth; }

void leaveChangeSet() { --changeSetDepth; }

void commitChanges() {
  const std::vector<std::string> changed = changedImagePaths();
  const std::vector<std::string> erased = erasedImagePaths();
  if (changed.empty() && erased.empty()) return;

  std::vector<Step> steps;
  std::set<std::string> directories;
  std::string journal;
  std::string journalLines;
  try {
    for (const std::string& path : changed) steps.push_back({false, path, changedFilePath(path)});
    for (const std::string& path : erased) steps.push_back({true, path, path});
    // A rename over a directory fails at every try: found before anything is written, the
    // change is refused whole instead of leaving a journal that no start can complete.
    for (const Step& step : steps)
      if (const char* obstacle = obstacleOf(step))
        throw FileError{5, "Schreiben", step.target,
                        std::string("dort steht ") + obstacle +
                            " statt einer Datei; es wurde nichts geändert. Bitte entfernen Sie es oder benennen "
                            "Sie es um."};
    // More than one step: a journal makes the set complete even if the program stops halfway.
    if (steps.size() > 1) journal = journalFor(steps, journalLines);
  } catch (...) {
    discardChanges();
    throw;
  }
  size_t written = 0;
  // The journal lies beside the files it names: it is never more open than any of them.
  FileMode journalMode;
  try {
    for (; written < changed.size(); ++written) {
      const Step& step = steps[written];
      FileMode mode = replacementMode(step.target, baseName(step.path));
      mode.bits &= imageModeLimit(step.path);
      journalMode.bits &= mode.bits;
      writeWhole(temporaryPathOf(step.target), imageBytes(step.path), baseName(step.path), mode);
      directories.insert(directoryOf(step.target));
    }
  } catch (...) {
    for (size_t k = 0; k < written; ++k) osCalls.unlink(temporaryPathOf(steps[k].target).c_str());
    discardChanges();
    throw;
  }
  for (size_t k = written; k < steps.size(); ++k) directories.insert(directoryOf(steps[k].path));

  if (!journal.empty()) {
    const std::string journalDirectory = directoryOf(journal);
    try {
      // Temporary files in other directories than the journal's (beside a link's target)
      // must be there for good before the journal names them.
      for (const std::string& dir : directories)
        if (dir != journalDirectory) syncDirectory(dir);
      writeWhole(temporaryPathOf(journal), std::vector<uint8_t>(journalLines.begin(), journalLines.end()), JournalName,
                 journalMode);
      if (osCalls.rename(temporaryPathOf(journal).c_str(), journal.c_str()) != 0)
        throwFileError(FileAccess::Other, "Umbenennen", JournalName);
    } catch (...) {
      osCalls.unlink(temporaryPathOf(journal).c_str());
      for (const Step& step : steps)
        if (!step.erase) osCalls.unlink(temporaryPathOf(step.target).c_str());
      discardChanges();
      throw;
    }
  }

  // From here on the set is decided: once the journal is in place, a failure leaves it and
  // the temporary files for the next start, which completes the set.
  markImagesCommitted();
  if (!journal.empty()) syncDirectory(directoryOf(journal));
  for (const Step& step : steps) doStep(step, false);
  for (const std::string& dir : directories) syncDirectory(dir);
  if (!journal.empty()) {
    if (osCalls.unlink(journal.c_str()) != 0) throwFileError(FileAccess::Other, "Löschen", JournalName);
    syncDirectory(directoryOf(journal));
  }
  if (commitObserver) commitObserver();
}

void setCommitObserver(void (*observer)()) { commitObserver = observer; }

void discardChanges() {
  forgetImages();
  changeSetDepth = 0;
}

namespace {

// A name as a reason quotes it: whole when short, else its start.
std::string quoted(const std::string& name) {
  return "\"" + (name.size() > 60 ? name.substr(0, 60) + "..." : name) + "\"";
}

}  // namespace

bool isJournalName(const std::string& name) { return isBooksFileName(name); }

bool readJournal(const std::string& text, std::vector<JournalStep>& steps, std::string& reason) {
  steps.clear();
  size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    const std::string where = "Zeile " + std::to_string(line);
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      reason = where + " endet ohne Zeilenende";
      return false;
    }
    const std::string content = text.substr(start, end - start);
    start = end + 1;
    JournalStep step;
    std::string temporary;
    if (content.rfind("U\t", 0) == 0) {
      step.erase = true;
      step.name = content.substr(2);
    } else if (const size_t second = content.find('\t', 2); content.rfind("R\t", 0) == 0 && second != std::string::npos) {
      temporary = content.substr(2, second - 2);
      step.name = content.substr(second + 1);
    } else {
      reason = where + " ist weder ein Umbenennen (R) noch ein Löschen (U)";
      return false;
    }
    if (!isJournalName(step.name)) {
      reason = where + " nennt " + quoted(step.name) + ", keine Datei der Bücher";
      return false;
    }
    if (!step.erase && temporary != temporaryPathOf(step.name)) {
      reason = where + " nennt " + quoted(temporary) + " statt " + quoted(temporaryPathOf(step.name)) + " als Zwischendatei";
      return false;
    }
    steps.push_back(step);
  }
  return true;
}

bool completeJournals(const std::string& installDirectory) {
  std::string install = installDirectory;
  while (install.size() > 1 && install.back() == '/') install.pop_back();
  const std::string data = install + "/" + DataDirectoryName;
  struct Journal {
    std::string path;
    std::vector<Step> steps;
  };
  std::vector<Journal> journals;
  // Both journals are read, and every step of each checked, before any is completed.
  for (const std::string& dir : {data, install}) {
    const std::string path = dir + "/" + JournalName;
    // No journal, or no such directory (which the caller reports when it goes there).
    const int probe = osCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
    if (probe < 0 && (errno == ENOENT || errno == ENOTDIR)) continue;
    if (probe >= 0) osCalls.close(probe);
    std::vector<uint8_t> bytes;
    if (!loadFromDisk(path, path, bytes)) continue;
    std::vector<JournalStep> named;
    std::string reason;
    if (!readJournal(std::string(bytes.begin(), bytes.end()), named, reason))
      throw FileError{100, "Lesen", path, reason + "; Talvero schließt dieses Journal nicht ab und hat nichts geändert"};
    Journal journal{path, {}};
    for (const JournalStep& step : named) {
      const std::string file = (isAccountFileName(step.name) ? data : install) + "/" + step.name;
      // A link is followed now as it was when the change was written.
      journal.steps.push_back({step.erase, file, step.erase ? file : changedFilePath(file)});
    }
    journals.push_back(journal);
  }
  for (const Journal& journal : journals) {
    for (const Step& step : journal.steps) {
      const char* obstacle = obstacleOf(step);
      std::string blocked = step.target;
      // A temporary file must be a file: a link renamed into the books would make them point elsewhere.
      if (!obstacle && !step.erase) {
        const DiskEntry temporary = entryAt(temporaryPathOf(step.target), temporaryPathOf(baseName(step.target)));
        if (temporary != DiskEntry::None && temporary != DiskEntry::File) {
          obstacle = entryText(temporary);
          blocked = temporaryPathOf(step.target);
        }
      }
      if (obstacle)
        throw FileError{5, "Abschließen", blocked,
                        std::string("dort steht ") + obstacle +
                            " statt einer Datei, so kann Talvero die unterbrochene Änderung aus " + journal.path +
                            " nicht abschließen; es wurde nichts geändert. Bitte entfernen Sie es oder benennen "
                            "Sie es um und starten Sie Talvero erneut."};
    }
  }
  for (const Journal& journal : journals) {
    std::set<std::string> directories;
    // Renames already done find no temporary file, erasures already done no file: both are
    // skipped, so completing twice is the same as completing once.
    for (const Step& step : journal.steps) {
      doStep(step, true);
      directories.insert(directoryOf(step.target));
    }
    for (const std::string& dir : directories) syncDirectory(dir);
    if (osCalls.unlink(journal.path.c_str()) != 0) throwFileError(FileAccess::Other, "Löschen", JournalName);
    syncDirectory(directoryOf(journal.path));
  }
  return !journals.empty();
}

void commitAtInputWait() {
  if (changeSetDepth == 0) commitChanges();
}
