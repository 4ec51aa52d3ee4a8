#include "store/recordfile.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include "store/changeset.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"

namespace {

// A file as the program sees it: its bytes as on disk plus the changes not yet committed.
struct Image {
  std::vector<uint8_t> bytes;
  int openCount = 0;
  bool dirty = false;
  long order = 0;  // when it was first changed, so a change set keeps its files' order
  // The permission bits of the file it was read from (all when it was not read), and those
  // it may have at most when written (a copy's source's).
  mode_t diskBits = 0777;
  mode_t limit = 0777;
};

std::map<std::string, Image> images;  // by absolute path
std::map<int, std::string> handles;   // open handle -> absolute path
std::set<std::string> pendingErasures;
int nextHandle = 1;
long changeCounter = 0;

// The image last looked up, by its handle: a file is read and written record by record, and
// finding it by handle and then by path each time would cost more than the record. Whatever
// takes an image or a handle away forgets it (an image of the map stays where it is until
// it is erased).
struct LastImage {
  int handle = -1;
  Image* image = nullptr;
};
LastImage lastImage;

void forgetLastImage() { lastImage = {}; }

Image& imageOf(const RecordFile& file, const char* operation) {
  if (file.handle == lastImage.handle && lastImage.image) return *lastImage.image;
  const auto handle = handles.find(file.handle);
  if (handle == handles.end()) throw FileError{103, operation, file.name};
  Image& image = images.at(handle->second);
  lastImage = {file.handle, &image};
  return image;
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
    mode_t bits = 0777;
    if (!loadFromDisk(path, name, bytes, &bits)) return false;
    images[path].bytes = std::move(bytes);
    images[path].diskBits = bits;
  }
  file = openImage(path, name, recordSize);
  return true;
}

// A change outside any ChangeSet, with no file left open, is complete: it goes to disk.
void commitIfIdle() {
  if (!insideChangeSet() && handles.empty()) commitChanges();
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
  image.limit = 0777;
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
  forgetLastImage();
  file.handle = -1;
  Image& image = images.at(path);
  --image.openCount;
  if (image.openCount == 0 && !image.dirty) images.erase(path);
  commitIfIdle();
}

void eraseFile(const std::string& name) {
  if (!fileExists(name)) {
    errno = ENOENT;
    throwFileError(FileAccess::Other, "Löschen", name);
  }
  const std::string path = absolutePath(name);
  images.erase(path);
  forgetLastImage();
  pendingErasures.insert(path);
  commitIfIdle();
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
  const Image& original = imageOf(source, "Lesen");
  const std::vector<uint8_t> bytes = original.bytes;
  const mode_t limit = original.diskBits & original.limit;
  RecordFile target = createRecordFile(to, 1);
  Image& image = imageOf(target, "Schreiben");
  image.bytes = bytes;
  image.limit = limit;
  enterChangeSet();  // the two closes belong to the caller's change
  closeRecordFile(source);
  closeRecordFile(target);
  leaveChangeSet();
  commitIfIdle();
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

std::vector<std::string> changedImagePaths() {
  std::vector<std::pair<long, std::string>> changed;
  for (const auto& [path, image] : images)
    if (image.dirty) changed.emplace_back(image.order, path);
  std::sort(changed.begin(), changed.end());
  std::vector<std::string> paths;
  for (const auto& [order, path] : changed) paths.push_back(path);
  return paths;
}

std::vector<std::string> erasedImagePaths() { return {pendingErasures.begin(), pendingErasures.end()}; }

const std::vector<uint8_t>& imageBytes(const std::string& path) { return images.at(path).bytes; }

mode_t imageModeLimit(const std::string& path) { return images.at(path).limit; }

void markImagesCommitted() {
  for (auto& [path, image] : images) image.dirty = false;
  pendingErasures.clear();
  for (auto it = images.begin(); it != images.end();)
    it = it->second.openCount == 0 ? images.erase(it) : std::next(it);
  forgetLastImage();
}

void forgetImages() {
  forgetLastImage();
  images.clear();
  handles.clear();
  pendingErasures.clear();
}
