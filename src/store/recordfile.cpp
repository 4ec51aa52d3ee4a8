#include "store/recordfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <vector>

#include "platform/input.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"

namespace {

// A file as the program sees it: its bytes as on disk plus the changes not yet committed.
struct Image {
  std::vector<uint8_t> bytes;
  int openCount = 0;
  bool dirty = false;
  long order = 0;  // when it was first changed, so a change set keeps its files' order
};

std::map<std::string, Image> images;  // by absolute path
std::map<int, std::string> handles;   // open handle -> absolute path
std::set<std::string> pendingErasures;
int nextHandle = 1;
long changeCounter = 0;
int changeSetDepth = 0;
void (*commitObserver)() = nullptr;

std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (!osCalls.getcwd(buffer.data(), buffer.size())) throwFileError(FileAccess::Directory, "Verzeichnis", ".");
  return buffer.data();
}

std::string absolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string dir = currentDirectory();
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads a whole file from disk; false when it does not exist.
bool loadFromDisk(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes) {
  // Opened without blocking: a FIFO or a device under the name would wait for ever (and
  // deaf to SIGTERM) in the open. O_NONBLOCK changes nothing for the regular file read here.
  const int fd = osCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  struct stat info {};
  if (osCalls.fstat(fd, &info) != 0) {
    const int error = errno;
    osCalls.close(fd);
    errno = error;
    throwFileError(FileAccess::Read, "Lesen", name);
  }
  if (S_ISDIR(info.st_mode)) {
    osCalls.close(fd);
    errno = EISDIR;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  if (!S_ISREG(info.st_mode)) {
    osCalls.close(fd);
    throw FileError{5, "Öffnen", name, NotARegularFile};
  }
  bytes.assign(static_cast<size_t>(info.st_size), 0);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = osCalls.pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int error = got < 0 ? errno : 0;
      osCalls.close(fd);
      if (got == 0) throw FileError{100, "Lesen", name};
      errno = error;
      throwFileError(FileAccess::Read, "Lesen", name);
    }
    done += static_cast<size_t>(got);
  }
  if (osCalls.close(fd) != 0) throwFileError(FileAccess::Read, "Lesen", name);
  return true;
}

Image& imageOf(const RecordFile& file, const char* operation) {
  const auto handle = handles.find(file.handle);
  if (handle == handles.end()) throw FileError{103, operation, file.name};
  return images.at(handle->second);
}

void markChanged(Image& image) {
  if (!image.dirty) image.order = ++changeCounter;
  image.dirty = true;
}

RecordFile openImage(const std::string& path, const std::string& name, size_t recordSize) {
  ++images[path].openCount;
  const int handle = nextHandle++;
  handles[handle] = path;
  return RecordFile{handle, name, recordSize};
}

// Opens what the program sees under `name`: a file changed in memory, or the one on disk.
bool tryOpen(const std::string& name, size_t recordSize, RecordFile& file) {
  const std::string path = absolutePath(name);
  if (pendingErasures.count(path)) return false;
  if (images.find(path) == images.end()) {
    std::vector<uint8_t> bytes;
    if (!loadFromDisk(path, name, bytes)) return false;
    images[path].bytes = std::move(bytes);
  }
  file = openImage(path, name, recordSize);
  return true;
}

void syncDirectory(const std::string& dir) {
  const int fd = osCalls.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) throwFileError(FileAccess::Directory, "Schreiben", dir);
  const int synced = osCalls.fsync(fd);
  const int error = errno;
  osCalls.close(fd);
  errno = error;
  if (synced != 0) throwFileError(FileAccess::Write, "Schreiben", dir);
}

// Writes bytes to a new file at path and flushes it; nothing is left of it on failure.
void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& name) {
  const int fd = osCalls.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throwFileError(FileAccess::Write, "Schreiben", name);
  size_t done = 0;
  int error = 0;
  while (done < bytes.size() && error == 0) {
    const ssize_t put = osCalls.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) error = put < 0 ? errno : ENOSPC;
    else done += static_cast<size_t>(put);
  }
  if (error == 0 && osCalls.fsync(fd) != 0) error = errno;
  if (osCalls.close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    osCalls.unlink(path.c_str());
    errno = error;
    throwFileError(FileAccess::Write, "Schreiben", name);
  }
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file a change of `path` lands in. A name that is a symbolic link stands for the file it
// points at (books kept on another disk that way): the new bytes go beside that file and are
// renamed over it, so the link stays a link. A name that does not exist yet is itself.
std::string changedFilePath(const std::string& path) {
  std::string target = path;
  std::vector<char> buffer(PATH_MAX + 1);
  for (int links = 0; links < 40; ++links) {
    const ssize_t length = osCalls.readlink(target.c_str(), buffer.data(), buffer.size());
    if (length < 0 && (errno == EINVAL || errno == ENOENT)) return target;
    if (length < 0) throwFileError(FileAccess::Write, "Schreiben", baseName(path));
    if (static_cast<size_t>(length) == buffer.size()) break;
    const std::string next(buffer.data(), static_cast<size_t>(length));
    target = next[0] == '/' ? next : directoryOf(target) + "/" + next;
  }
  errno = ELOOP;
  throwFileError(FileAccess::Write, "Schreiben", baseName(path));
}

// One step of a change set: a new file's temporary copy renamed over it, or an erasure.
struct Step {
  bool erase = false;
  std::string from;  // the temporary file
  std::string to;
};

void doStep(const Step& step, bool recovering) {
  if (step.erase) {
    if (osCalls.unlink(step.to.c_str()) != 0 && !(recovering && errno == ENOENT))
      throwFileError(FileAccess::Other, "Löschen", baseName(step.to));
    return;
  }
  if (osCalls.rename(step.from.c_str(), step.to.c_str()) != 0 && !(recovering && errno == ENOENT))
    throwFileError(FileAccess::Other, "Umbenennen", baseName(step.to));
}

std::string journalText(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& step : steps) text += step.erase ? "U\t" + step.to + "\n" : "R\t" + step.from + "\t" + step.to + "\n";
  return text;
}

}  // namespace

RecordFile openRecordFile(const std::string& name, size_t recordSize) {
  RecordFile file;
  if (!tryOpen(name, recordSize, file)) {
    errno = ENOENT;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  return file;
}

RecordFile createRecordFile(const std::string& name, size_t recordSize) {
  const std::string path = absolutePath(name);
  pendingErasures.erase(path);
  Image& image = images[path];
  image.bytes.clear();
  markChanged(image);
  return openImage(path, name, recordSize);
}

bool tryOpenRecordFile(const std::string& name, size_t recordSize, RecordFile& file) {
  return tryOpen(name, recordSize, file);
}

long recordCount(const RecordFile& file) {
  return static_cast<long>(imageOf(file, "Lesen").bytes.size() / file.recordSize);
}

long long fileByteSize(const RecordFile& file) {
  return static_cast<long long>(imageOf(file, "Lesen").bytes.size());
}

void readRecordBytes(const RecordFile& file, long k, uint8_t* bytes) {
  const Image& image = imageOf(file, "Lesen");
  if (k < 0 || k >= static_cast<long>(image.bytes.size() / file.recordSize)) throw FileError{100, "Lesen", file.name};
  std::copy_n(image.bytes.begin() + static_cast<long>(k * file.recordSize), file.recordSize, bytes);
}

void writeRecordBytes(const RecordFile& file, long k, const uint8_t* bytes) {
  Image& image = imageOf(file, "Schreiben");
  const long count = static_cast<long>(image.bytes.size() / file.recordSize);
  if (k < 0 || k > count) throw FileError{101, "Schreiben", file.name};
  const size_t start = static_cast<size_t>(k) * file.recordSize;
  if (start + file.recordSize > image.bytes.size()) image.bytes.resize(start + file.recordSize);
  std::copy_n(bytes, file.recordSize, image.bytes.begin() + static_cast<long>(start));
  markChanged(image);
}

void appendBytes(const RecordFile& file, const std::string& bytes) {
  Image& image = imageOf(file, "Schreiben");
  image.bytes.insert(image.bytes.end(), bytes.begin(), bytes.end());
  markChanged(image);
}

void truncateRecords(const RecordFile& file, long count) {
  Image& image = imageOf(file, "Kürzen");
  const size_t length = static_cast<size_t>(std::max(count, 0L)) * file.recordSize;
  if (length < image.bytes.size()) image.bytes.resize(length);
  markChanged(image);
}

void closeRecordFile(RecordFile& file) {
  const auto handle = handles.find(file.handle);
  if (handle == handles.end()) throw FileError{103, "Schließen", file.name};
  const std::string path = handle->second;
  handles.erase(handle);
  file.handle = -1;
  Image& image = images.at(path);
  --image.openCount;
  if (image.openCount == 0 && !image.dirty) images.erase(path);
  if (changeSetDepth == 0 && handles.empty()) commitChanges();
}

void eraseFile(const std::string& name) {
  if (!fileExists(name)) {
    errno = ENOENT;
    throwFileError(FileAccess::Other, "Löschen", name);
  }
  const std::string path = absolutePath(name);
  images.erase(path);
  pendingErasures.insert(path);
  if (changeSetDepth == 0 && handles.empty()) commitChanges();
}

bool fileExists(const std::string& name) {
  const std::string path = absolutePath(name);
  if (pendingErasures.count(path)) return false;
  if (images.count(path)) return true;
  const int fd = osCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  osCalls.close(fd);
  return true;
}

void copyFileBytes(const std::string& from, const std::string& to) {
  RecordFile source = openRecordFile(from, 1);
  const std::vector<uint8_t> bytes = imageOf(source, "Lesen").bytes;
  RecordFile target = createRecordFile(to, 1);
  Image& image = imageOf(target, "Schreiben");
  image.bytes = bytes;
  ++changeSetDepth;  // the two closes belong to the caller's change
  closeRecordFile(source);
  closeRecordFile(target);
  --changeSetDepth;
  if (changeSetDepth == 0 && handles.empty()) commitChanges();
}

void renameFile(const std::string& from, const std::string& to) {
  if (osCalls.rename(from.c_str(), to.c_str()) != 0) throwFileError(FileAccess::Other, "Umbenennen", from);
}

void changeDirectory(const std::string& path) {
  if (osCalls.chdir(path.c_str()) != 0) throwFileError(FileAccess::Directory, "Verzeichniswechsel", path);
}

bool listDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = osCalls.opendir(path.c_str());
  if (!dir) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Directory, "Lesen", path);
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = osCalls.readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (osCalls.closedir(dir) != 0 && error == 0) error = errno;
  if (error != 0) {
    errno = error;
    throwFileError(FileAccess::Directory, "Lesen", path);
  }
  return true;
}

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

void commitChanges() {
  std::vector<std::pair<long, std::string>> changed;
  for (const auto& [path, image] : images)
    if (image.dirty) changed.emplace_back(image.order, path);
  if (changed.empty() && pendingErasures.empty()) return;
  std::sort(changed.begin(), changed.end());

  std::vector<Step> steps;
  std::set<std::string> directories;
  // The journal lies beside the first file as the program names it, where the next start
  // looks for it, even when that name is a link into another directory.
  const std::string journalDirectory = directoryOf(changed.empty() ? *pendingErasures.begin() : changed.front().second);
  try {
    for (const auto& [order, path] : changed) {
      const std::string target = changedFilePath(path);
      const std::string temporary = target + "~";
      writeWhole(temporary, images.at(path).bytes, baseName(path));
      steps.push_back({false, temporary, target});
      directories.insert(directoryOf(target));
    }
  } catch (...) {
    for (const Step& step : steps) osCalls.unlink(step.from.c_str());
    discardChanges();
    throw;
  }
  for (const std::string& path : pendingErasures) {
    steps.push_back({true, "", path});
    directories.insert(directoryOf(path));
  }

  // More than one step: a journal makes the set complete even if the program stops halfway.
  std::string journal;
  if (steps.size() > 1) {
    journal = journalDirectory + "/" + JournalName;
    try {
      // Temporary files in other directories than the journal's (beside a link's target)
      // must be there for good before the journal names them.
      for (const std::string& dir : directories)
        if (dir != journalDirectory) syncDirectory(dir);
      const std::string text = journalText(steps);
      writeWhole(journal + "~", std::vector<uint8_t>(text.begin(), text.end()), JournalName);
      if (osCalls.rename((journal + "~").c_str(), journal.c_str()) != 0)
        throwFileError(FileAccess::Other, "Umbenennen", JournalName);
    } catch (...) {
      osCalls.unlink((journal + "~").c_str());
      for (const Step& step : steps)
        if (!step.erase) osCalls.unlink(step.from.c_str());
      discardChanges();
      throw;
    }
  }

  // From here on the set is decided: once the journal is in place, a failure leaves it and
  // the temporary files for the next start, which completes the set.
  for (auto& [path, image] : images) image.dirty = false;
  pendingErasures.clear();
  for (auto it = images.begin(); it != images.end();)
    it = it->second.openCount == 0 ? images.erase(it) : std::next(it);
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
  images.clear();
  handles.clear();
  pendingErasures.clear();
  changeSetDepth = 0;
}

void completeJournal(const std::string& directory) {
  const std::string journal = (directory.empty() || directory.back() == '/' ? directory : directory + "/") + JournalName;
  // No journal, or no such directory (which the caller reports when it goes there).
  const int probe = osCalls.open(journal.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (probe < 0 && (errno == ENOENT || errno == ENOTDIR)) return;
  if (probe >= 0) osCalls.close(probe);
  std::vector<uint8_t> bytes;
  if (!loadFromDisk(journal, JournalName, bytes)) return;
  const std::string text(bytes.begin(), bytes.end());
  std::vector<Step> steps;
  std::set<std::string> directories;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    if (line.size() < 3 || tab != 1) throw FileError{100, "Lesen", JournalName};
    Step step;
    if (line[0] == 'U') {
      step.erase = true;
      step.to = line.substr(2);
    } else if (line[0] == 'R') {
      const size_t second = line.find('\t', 2);
      if (second == std::string::npos) throw FileError{100, "Lesen", JournalName};
      step.from = line.substr(2, second - 2);
      step.to = line.substr(second + 1);
    } else {
      throw FileError{100, "Lesen", JournalName};
    }
    steps.push_back(step);
    directories.insert(directoryOf(step.to));
  }
  // Renames already done find no temporary file, erasures already done no file: both are
  // skipped, so completing twice is the same as completing once.
  for (const Step& step : steps) doStep(step, true);
  for (const std::string& dir : directories) syncDirectory(dir);
  if (osCalls.unlink(journal.c_str()) != 0) throwFileError(FileAccess::Other, "Löschen", JournalName);
  syncDirectory(directoryOf(journal));
}

void commitAtInputWait() {
  if (changeSetDepth == 0) commitChanges();
}

namespace {
// Whatever the user has confirmed is on disk before the program waits for more input.
const bool commitsAtInputWaits = (setInputWaitHook(commitAtInputWait), true);
}  // namespace
