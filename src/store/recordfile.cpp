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

// What a name in a directory is, the name itself (a link is not followed).
enum class Entry { None, File, Link, Directory, Other };

Entry entryAt(const std::string& path, const std::string& name) {
  const int fd = osCalls.open(path.c_str(), O_PATH | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (errno == ENOENT) return Entry::None;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  struct stat info {};
  const int got = osCalls.fstat(fd, &info);
  const int error = errno;
  osCalls.close(fd);
  errno = error;
  if (got != 0) throwFileError(FileAccess::Read, "Lesen", name);
  if (S_ISREG(info.st_mode)) return Entry::File;
  if (S_ISLNK(info.st_mode)) return Entry::Link;
  if (S_ISDIR(info.st_mode)) return Entry::Directory;
  return Entry::Other;
}

const char* entryText(Entry entry) {
  return entry == Entry::Directory ? "ein Verzeichnis" : entry == Entry::Link ? "eine symbolische Verknüpfung"
                                                                              : "etwas anderes als eine Datei";
}

// Writes bytes to a new file at path and flushes it; nothing is left of it on failure. The
// file is made new: whatever is under its name already (a temporary file a cut-short change
// left, or a link someone put there) is never followed or written through, but removed as
// itself; a directory there is an error.
// Creates a new file at path for writing. The file is made new: whatever is under its name
// already (a temporary file a cut-short change left, or a link someone put there) is never
// followed or written through, but removed as itself; a directory there is an error.
int createFresh(const std::string& path, const std::string& name) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = osCalls.open(path.c_str(), flags, 0644);
  if (fd < 0 && errno == EEXIST) {
    const Entry there = entryAt(path, path);
    if (there == Entry::Directory)
      throw FileError{5, "Schreiben", path,
                      "dort steht ein Verzeichnis statt einer Zwischendatei; es wurde nichts geändert. Bitte "
                      "entfernen Sie es oder benennen Sie es um."};
    if (there != Entry::None && osCalls.unlink(path.c_str()) != 0) throwFileError(FileAccess::Write, "Schreiben", path);
    fd = osCalls.open(path.c_str(), flags, 0644);
  }
  if (fd < 0) throwFileError(FileAccess::Write, "Schreiben", name);
  return fd;
}

// Writes bytes at offset; answers 0 or the error.
int writeAt(int fd, const uint8_t* bytes, size_t size, long long offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = osCalls.pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + static_cast<long long>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(put);
  }
  return 0;
}

// Flushes and closes a file written at path; on failure nothing is left of it.
void finishFresh(int fd, int error, const std::string& path, const std::string& name) {
  if (error == 0 && osCalls.fsync(fd) != 0) error = errno;
  if (osCalls.close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    osCalls.unlink(path.c_str());
    errno = error;
    throwFileError(FileAccess::Write, "Schreiben", name);
  }
}

// Writes bytes to a new file at path and flushes it; nothing is left of it on failure.
void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& name) {
  const int fd = createFresh(path, name);
  finishFresh(fd, writeAt(fd, bytes.data(), bytes.size(), 0), path, name);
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
  if (osCalls.rename((step.target + "~").c_str(), step.target.c_str()) != 0 && !(recovering && errno == ENOENT))
    throwFileError(FileAccess::Other, "Umbenennen", baseName(step.target));
}

// Something that is no file where a step must replace or erase one: a rename would fail
// there at every try. Answers what stands there, or nullptr.
const char* obstacleOf(const Step& step) {
  if (step.erase) {
    const Entry there = entryAt(step.path, baseName(step.path));
    return there == Entry::Directory || there == Entry::Other ? entryText(there) : nullptr;
  }
  const Entry there = entryAt(step.target, baseName(step.path));
  return there == Entry::None || there == Entry::File ? nullptr : entryText(there);
}

bool isInstallationName(const std::string& name) {
  return name == "tv.ini" || name == "buchungen.txt" || name == "bilanz.txt";
}

bool isAccountFileName(const std::string& name) {
  for (const std::string prefix : {"konto", "vorl", "ablage"}) {
    if (name.rfind(prefix, 0) != 0) continue;
    size_t end = prefix.size();
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    const size_t digits = end - prefix.size();
    if (digits == 0 || digits > 5 || name[prefix.size()] == '0') return false;
    const std::string extension = name.substr(end);
    return extension == ".dat" || extension == ".bak";
  }
  return false;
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
// directory (the one whose "daten" the data directory is). A set of other files, or of
// files spread otherwise, cannot be journaled and is refused before anything is written.
std::string journalFor(const std::vector<Step>& steps, std::string& text) {
  std::string dataDirectory;
  std::string installDirectory;
  for (const Step& step : steps) {
    const std::string name = baseName(step.path);
    std::string* home = isAccountFileName(name) ? &dataDirectory : isInstallationName(name) ? &installDirectory : nullptr;
    const std::string dir = directoryOf(step.path);
    if (home && home->empty()) *home = dir;
    if (!home || *home != dir)
      throw FileError{5, "Schreiben", name, "eine Änderung mehrerer Dateien umfasst nur Dateien der Bücher"};
    text += step.erase ? "U\t" + name + "\n" : "R\t" + name + "~\t" + name + "\n";
  }
  if (!dataDirectory.empty() && !installDirectory.empty() && !sameDirectory(installDirectory + "/daten", dataDirectory))
    throw FileError{5, "Schreiben", "tv.ini", "eine Änderung mehrerer Dateien umfasst nur Dateien der Bücher"};
  return (dataDirectory.empty() ? installDirectory : dataDirectory) + "/" + JournalName;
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

StreamedFile beginStreamedFile(const std::string& name) {
  StreamedFile file;
  file.name = name;
  file.target = changedFilePath(absolutePath(name));
  const Step step{false, file.target, file.target};
  if (const char* obstacle = obstacleOf(step))
    throw FileError{5, "Schreiben", file.target,
                    std::string("dort steht ") + obstacle +
                        " statt einer Datei; es wurde nichts geändert. Bitte entfernen Sie es oder benennen Sie es um."};
  file.handle = createFresh(file.target + "~", name);
  return file;
}

namespace {

void writePending(StreamedFile& file) {
  const int error = writeAt(file.handle, reinterpret_cast<const uint8_t*>(file.pending.data()), file.pending.size(),
                            file.written);
  if (error != 0) {
    const std::string name = file.name;
    abandonStreamedFile(file);
    errno = error;
    throwFileError(FileAccess::Write, "Schreiben", name);
  }
  file.written += static_cast<long long>(file.pending.size());
  file.pending.clear();
}

}  // namespace

void streamBytes(StreamedFile& file, const std::string& bytes) {
  if (file.handle < 0) throw FileError{103, "Schreiben", file.name};
  file.pending += bytes;
  if (file.pending.size() >= 1 << 16) writePending(file);
}

void finishStreamedFile(StreamedFile& file) {
  if (file.handle < 0) throw FileError{103, "Schreiben", file.name};
  writePending(file);
  const int fd = file.handle;
  file.handle = -1;
  const std::string temporary = file.target + "~";
  finishFresh(fd, 0, temporary, file.name);
  if (osCalls.rename(temporary.c_str(), file.target.c_str()) != 0) {
    const int error = errno;
    osCalls.unlink(temporary.c_str());
    errno = error;
    throwFileError(FileAccess::Other, "Umbenennen", baseName(file.target));
  }
  syncDirectory(directoryOf(file.target));
}

void abandonStreamedFile(StreamedFile& file) {
  if (file.handle < 0) return;
  osCalls.close(file.handle);
  file.handle = -1;
  osCalls.unlink((file.target + "~").c_str());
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
  std::string journal;
  std::string journalLines;
  try {
    for (const auto& [order, path] : changed) steps.push_back({false, path, changedFilePath(path)});
    for (const std::string& path : pendingErasures) steps.push_back({true, path, path});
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
  try {
    for (; written < changed.size(); ++written) {
      const Step& step = steps[written];
      writeWhole(step.target + "~", images.at(step.path).bytes, baseName(step.path));
      directories.insert(directoryOf(step.target));
    }
  } catch (...) {
    for (size_t k = 0; k < written; ++k) osCalls.unlink((steps[k].target + "~").c_str());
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
      writeWhole(journal + "~", std::vector<uint8_t>(journalLines.begin(), journalLines.end()), JournalName);
      if (osCalls.rename((journal + "~").c_str(), journal.c_str()) != 0)
        throwFileError(FileAccess::Other, "Umbenennen", JournalName);
    } catch (...) {
      osCalls.unlink((journal + "~").c_str());
      for (const Step& step : steps)
        if (!step.erase) osCalls.unlink((step.target + "~").c_str());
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

namespace {

// A name as a reason quotes it: whole when short, else its start.
std::string quoted(const std::string& name) {
  return "\"" + (name.size() > 60 ? name.substr(0, 60) + "..." : name) + "\"";
}

}  // namespace

bool isJournalName(const std::string& name) { return isAccountFileName(name) || isInstallationName(name); }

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
    if (!step.erase && temporary != step.name + "~") {
      reason = where + " nennt " + quoted(temporary) + " statt " + quoted(step.name + "~") + " als Zwischendatei";
      return false;
    }
    steps.push_back(step);
  }
  return true;
}

bool completeJournals(const std::string& installDirectory) {
  std::string install = installDirectory;
  while (install.size() > 1 && install.back() == '/') install.pop_back();
  const std::string data = install + "/daten";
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
        const Entry temporary = entryAt(step.target + "~", baseName(step.target) + "~");
        if (temporary != Entry::None && temporary != Entry::File) {
          obstacle = entryText(temporary);
          blocked = step.target + "~";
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

namespace {
// Whatever the user has confirmed is on disk before the program waits for more input.
const bool commitsAtInputWaits = (setInputWaitHook(commitAtInputWait), true);
}  // namespace
