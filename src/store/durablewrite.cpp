/*
 * Puts new file contents on disk through a temporary neighbour of the target, so that the old file
 * stays readable until a single rename. A change first resolves links to the real target, looks
 * for obstacles and takes over the old mode; then the temporary file is created, written, flushed
 * and closed, and only after that renamed. The streamed route runs all these steps itself and
 * keeps its state in a StreamedFile, while writeWhole stops before the rename and leaves that to
 * its caller. Helpers that clean up save errno first, because throwFileError is called with the
 * error still in it.
 */
#include "store/durablewrite.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

#include "store/fileerror.hpp"
#include "store/oscalls.hpp"

namespace {

std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (!osCalls.getcwd(buffer.data(), buffer.size())) throwFileError(FileAccess::Directory, "Verzeichnis", ".");
  return buffer.data();
}

}  // namespace

std::string temporaryPathOf(const std::string& path) { return path + "~"; }

// In "/data" the name "tv.ini" becomes "/data/tv.ini". The root directory already ends in a slash,
// so none is added there.
std::string absolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  std::string dir = currentDirectory();
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

// Needs a path with a slash in it; without one the whole text comes back. For "/a.txt" the slash
// is at 0 and the cut would be empty, hence the separate "/".
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a plain name comes back whole.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Only a missing file answers false; any other trouble throws, so a caller cannot mistake an
// unreadable file for an absent one.
bool loadFromDisk(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes, mode_t* bits) {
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
  // Opening a directory read-only succeeds, so it has to be caught here, with errno set by hand
  // for the error text.
  if (S_ISDIR(info.st_mode)) {
    osCalls.close(fd);
    errno = EISDIR;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  if (!S_ISREG(info.st_mode)) {
    osCalls.close(fd);
    throw FileError{5, "Öffnen", name, NotARegularFile};
  }
  if (bits) *bits = info.st_mode & 0777;
  // The size is taken once. An empty file skips the loop and answers true with no bytes; bytes
  // appended after the fstat are not read.
  bytes.assign(static_cast<size_t>(info.st_size), 0);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = osCalls.pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 before the expected size means the file became shorter meanwhile. That sets no
    // errno, so it gets its own FileError instead of passing half a file on as whole.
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

// A rename or erasure changes the directory, not the file, so flushing the file alone would not
// make it last.
void syncDirectory(const std::string& dir) {
  const int fd = osCalls.open(dir.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) throwFileError(FileAccess::Directory, "Schreiben", dir);
  const int synced = osCalls.fsync(fd);
  const int error = errno;
  osCalls.close(fd);
  errno = error;
  if (synced != 0) throwFileError(FileAccess::Write, "Schreiben", dir);
}

namespace {

// What stands under a name, the name itself (a link is not followed); false for nothing.
bool probeEntry(const std::string& path, const std::string& name, struct stat& info) {
  // O_PATH only names the entry without opening it for reading, so a FIFO cannot block and an
  // unreadable file can still be examined. Together with O_NOFOLLOW it yields the link itself
  // instead of failing on it.
  const int fd = osCalls.open(path.c_str(), O_PATH | O_NOFOLLOW, 0);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  const int got = osCalls.fstat(fd, &info);
  const int error = errno;
  osCalls.close(fd);
  errno = error;
  if (got != 0) throwFileError(FileAccess::Read, "Lesen", name);
  return true;
}

}  // namespace

DiskEntry entryAt(const std::string& path, const std::string& name) {
  struct stat info {};
  if (!probeEntry(path, name, info)) return DiskEntry::None;
  if (S_ISREG(info.st_mode)) return DiskEntry::File;
  if (S_ISLNK(info.st_mode)) return DiskEntry::Link;
  if (S_ISDIR(info.st_mode)) return DiskEntry::Directory;
  return DiskEntry::Other;
}

// Meant for entries that are in the way: None and File would fall through to the last text.
const char* entryText(DiskEntry entry) {
  return entry == DiskEntry::Directory ? "ein Verzeichnis"
         : entry == DiskEntry::Link    ? "eine symbolische Verknüpfung"
                                       : "etwas anderes als eine Datei";
}

// A file with 0640 gives {true, 0640}. Nothing there, or something that is no regular file, gives
// the default 0666 with kept false, which createFresh leaves to the umask.
FileMode replacementMode(const std::string& target, const std::string& name) {
  struct stat info {};
  if (!probeEntry(target, name, info) || !S_ISREG(info.st_mode)) return FileMode{};
  return FileMode{true, info.st_mode & 0777};
}

int createFresh(const std::string& path, const std::string& name, const FileMode& mode) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd = osCalls.open(path.c_str(), flags, mode.bits);
  // O_EXCL fails on any existing entry, even a link that points nowhere. The entry is removed and
  // the open tried once more; if the name is taken again by then, the second failure is reported.
  if (fd < 0 && errno == EEXIST) {
    const DiskEntry there = entryAt(path, path);
    if (there == DiskEntry::Directory)
      throw FileError{5, "Schreiben", path,
                      "dort steht ein Verzeichnis statt einer Zwischendatei; es wurde nichts geändert. Bitte "
                      "entfernen Sie es oder benennen Sie es um."};
    if (there != DiskEntry::None && osCalls.unlink(path.c_str()) != 0) throwFileError(FileAccess::Write, "Schreiben", path);
    fd = osCalls.open(path.c_str(), flags, mode.bits);
  }
  if (fd < 0) throwFileError(FileAccess::Write, "Schreiben", name);
  // Made new (O_EXCL), so born with mode.bits less the umask: never more open than wanted.
  // A kept mode gets back what the umask took before anything is written.
  if (mode.kept && osCalls.fchmod(fd, mode.bits) != 0) {
    const int error = errno;
    osCalls.close(fd);
    osCalls.unlink(path.c_str());
    errno = error;
    throwFileError(FileAccess::Write, "Schreiben", name);
  }
  return fd;
}

// Writes bytes at offset; answers 0 or the error.
int writeAt(int fd, const uint8_t* bytes, size_t size, long long offset) {
  // pwrite may take fewer bytes than offered. With 100 bytes for offset 65536 and 60 accepted, the
  // next round writes 40 at 65596. An answer of 0 counts as a full disk, as the loop would
  // otherwise never end.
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
  // The first error is the one reported: a failed write skips the flush, and a close error counts
  // only if nothing failed before. The descriptor is closed in every case, so the caller must not
  // use it again.
  if (error == 0 && osCalls.fsync(fd) != 0) error = errno;
  if (osCalls.close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    osCalls.unlink(path.c_str());
    errno = error;
    throwFileError(FileAccess::Write, "Schreiben", name);
  }
}

// Writes bytes to a new file at path and flushes it; nothing is left of it on failure.
void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& name,
                const FileMode& mode) {
  const int fd = createFresh(path, name, mode);
  finishFresh(fd, writeAt(fd, bytes.data(), bytes.size(), 0), path, name);
}

// The file a change of `path` lands in. A name that is a symbolic link stands for the file it
// points at (books kept on another disk that way): the new bytes go beside that file and are
// renamed over it, so the link stays a link. A name that does not exist yet is itself.
std::string changedFilePath(const std::string& path) {
  std::string target = path;
  std::vector<char> buffer(PATH_MAX + 1);
  // Follows one link per round and gives up after 40, so links that point at each other end in
  // ELOOP.
  for (int links = 0; links < 40; ++links) {
    const ssize_t length = osCalls.readlink(target.c_str(), buffer.data(), buffer.size());
    if (length < 0 && (errno == EINVAL || errno == ENOENT)) return target;
    if (length < 0) throwFileError(FileAccess::Write, "Schreiben", baseName(path));
    // readlink cuts a long target silently, so a completely filled buffer may hold only part of it
    // and is refused.
    if (static_cast<size_t>(length) == buffer.size()) break;
    const std::string next(buffer.data(), static_cast<size_t>(length));
    // A relative link counts from the directory the link lies in, not from the current one:
    // "/books/a.txt" pointing at "old/a.txt" becomes "/books/old/a.txt". This is why path must be
    // absolute.
    target = next[0] == '/' ? next : directoryOf(target) + "/" + next;
  }
  errno = ELOOP;
  throwFileError(FileAccess::Write, "Schreiben", baseName(path));
}

// Expects a target whose links are already followed. A link still found here is an obstacle, since
// the rename would replace the link and not its file.
const char* replaceObstacle(const std::string& target, const std::string& name) {
  const DiskEntry there = entryAt(target, name);
  return there == DiskEntry::None || there == DiskEntry::File ? nullptr : entryText(there);
}

// Unlike for a replacement, a link is no obstacle: erasing removes the link itself.
const char* eraseObstacle(const std::string& path, const std::string& name) {
  const DiskEntry there = entryAt(path, name);
  return there == DiskEntry::Directory || there == DiskEntry::Other ? entryText(there) : nullptr;
}

// The temporary file is created last, so a failure in the earlier checks leaves nothing to clean
// up.
StreamedFile beginStreamedFile(const std::string& name) {
  StreamedFile file;
  file.name = name;
  file.target = changedFilePath(absolutePath(name));
  if (const char* obstacle = replaceObstacle(file.target, baseName(file.target)))
    throw FileError{5, "Schreiben", file.target,
                    std::string("dort steht ") + obstacle +
                        " statt einer Datei; es wurde nichts geändert. Bitte entfernen Sie es oder benennen Sie es um."};
  file.handle = createFresh(temporaryPathOf(file.target), name, replacementMode(file.target, baseName(file.target)));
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
  // The count of bytes written is also the offset of the next piece, so it moves on only after the
  // whole piece succeeded.
  file.written += static_cast<long long>(file.pending.size());
  file.pending.clear();
}

}  // namespace

void streamBytes(StreamedFile& file, const std::string& bytes) {
  // A negative handle means the file was not begun, or was already finished, abandoned or given up
  // after a failed write.
  if (file.handle < 0) throw FileError{103, "Schreiben", file.name};
  file.pending += bytes;
  // Pieces are gathered up to 65536 bytes to save system calls. With 65000 held, 1000 more make
  // 66000, which go out in one piece.
  if (file.pending.size() >= 1 << 16) writePending(file);
}

void finishStreamedFile(StreamedFile& file) {
  if (file.handle < 0) throw FileError{103, "Schreiben", file.name};
  writePending(file);
  const int fd = file.handle;
  // finishFresh closes the descriptor even when it fails, so the handle is given up first; a later
  // abandonStreamedFile then does nothing instead of closing it twice.
  file.handle = -1;
  const std::string temporary = temporaryPathOf(file.target);
  finishFresh(fd, 0, temporary, file.name);
  if (osCalls.rename(temporary.c_str(), file.target.c_str()) != 0) {
    const int error = errno;
    osCalls.unlink(temporary.c_str());
    errno = error;
    throwFileError(FileAccess::Other, "Umbenennen", baseName(file.target));
  }
  // The new file is already in place here, so an error from this flush does not bring the old one
  // back.
  syncDirectory(directoryOf(file.target));
}

// May be called repeatedly or after finishStreamedFile: without an open handle it touches nothing.
void abandonStreamedFile(StreamedFile& file) {
  if (file.handle < 0) return;
  osCalls.close(file.handle);
  file.handle = -1;
  osCalls.unlink(temporaryPathOf(file.target).c_str());
}
