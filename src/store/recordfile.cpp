#include "store/recordfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "store/fileerror.hpp"
#include "store/oscalls.hpp"

namespace {

void requireOpen(const RecordFile& file, const char* operation) {
  if (file.fd < 0) throw FileError{103, operation, file.name};
}

RecordFile openWith(const std::string& name, size_t recordSize, int flags, const char* operation) {
  const int fd = osCalls.open(name.c_str(), flags, 0644);
  if (fd < 0) throwFileError(FileAccess::Open, operation, name);
  return RecordFile{fd, name, recordSize};
}

}  // namespace

RecordFile openRecordFile(const std::string& name, size_t recordSize) {
  return openWith(name, recordSize, O_RDWR, "Öffnen");
}

RecordFile createRecordFile(const std::string& name, size_t recordSize) {
  return openWith(name, recordSize, O_RDWR | O_CREAT | O_TRUNC, "Anlegen");
}

bool tryOpenRecordFile(const std::string& name, size_t recordSize, RecordFile& file) {
  const int fd = osCalls.open(name.c_str(), O_RDWR, 0644);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  file = RecordFile{fd, name, recordSize};
  return true;
}

long recordCount(const RecordFile& file) {
  requireOpen(file, "Lesen");
  struct stat info {};
  if (osCalls.fstat(file.fd, &info) != 0) throwFileError(FileAccess::Read, "Lesen", file.name);
  return static_cast<long>(info.st_size / static_cast<off_t>(file.recordSize));
}

void readRecordBytes(const RecordFile& file, long k, uint8_t* bytes) {
  requireOpen(file, "Lesen");
  if (k < 0) throw FileError{100, "Lesen", file.name};
  size_t done = 0;
  const off_t start = static_cast<off_t>(k) * static_cast<off_t>(file.recordSize);
  while (done < file.recordSize) {
    const ssize_t got = osCalls.pread(file.fd, bytes + done, file.recordSize - done, start + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwFileError(FileAccess::Read, "Lesen", file.name);
    }
    if (got == 0) throw FileError{100, "Lesen", file.name};  // past the end
    done += static_cast<size_t>(got);
  }
}

void writeRecordBytes(const RecordFile& file, long k, const uint8_t* bytes) {
  requireOpen(file, "Schreiben");
  const long count = recordCount(file);
  if (k < 0 || k > count) throw FileError{101, "Schreiben", file.name};
  size_t done = 0;
  const off_t start = static_cast<off_t>(k) * static_cast<off_t>(file.recordSize);
  while (done < file.recordSize) {
    const ssize_t put = osCalls.pwrite(file.fd, bytes + done, file.recordSize - done, start + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const FileError error{put < 0 ? dosErrorNumber(errno, FileAccess::Write) : 101, "Schreiben", file.name};
      // A failed append leaves no partial record behind.
      if (k == count) osCalls.ftruncate(file.fd, start);
      throw error;
    }
    done += static_cast<size_t>(put);
  }
}

void truncateRecords(const RecordFile& file, long count) {
  requireOpen(file, "Kürzen");
  if (osCalls.ftruncate(file.fd, static_cast<off_t>(count) * static_cast<off_t>(file.recordSize)) != 0)
    throwFileError(FileAccess::Write, "Kürzen", file.name);
}

void closeRecordFile(RecordFile& file) {
  requireOpen(file, "Schließen");
  const int fd = file.fd;
  file.fd = -1;
  if (osCalls.close(fd) != 0) throwFileError(FileAccess::Write, "Schließen", file.name);
}

void eraseFile(const std::string& name) {
  if (osCalls.unlink(name.c_str()) != 0) throwFileError(FileAccess::Other, "Löschen", name);
}

bool fileExists(const std::string& name) {
  const int fd = osCalls.open(name.c_str(), O_RDONLY, 0);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throwFileError(FileAccess::Open, "Öffnen", name);
  }
  osCalls.close(fd);
  return true;
}

void renameFile(const std::string& from, const std::string& to) {
  if (osCalls.rename(from.c_str(), to.c_str()) != 0) throwFileError(FileAccess::Other, "Umbenennen", from);
}

void changeDirectory(const std::string& path) {
  if (osCalls.chdir(path.c_str()) != 0) throwFileError(FileAccess::Directory, "Verzeichniswechsel", path);
}
