// Writing files so that they survive a crash whole: a new temporary file "name~" written,
// flushed and renamed over the old one, the directory flushed; and the reading, path and
// directory-entry helpers that record files and change sets share. Every failure throws a
// FileError.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The temporary file a new version of `path` is written to before it is renamed over it.
std::string temporaryPathOf(const std::string& path);

// `name` relative to the current directory made absolute; an absolute name stays.
std::string absolutePath(const std::string& name);
// The directory of an absolute path, and its last component.
std::string directoryOf(const std::string& path);
std::string baseName(const std::string& path);

// Reads the whole regular file at `path` (errors name it `name`); false when it does not exist.
// `bits`, if given, receives the file's permission bits.
bool loadFromDisk(const std::string& path, const std::string& name, std::vector<uint8_t>& bytes,
                  mode_t* bits = nullptr);

// Flushes a directory, so the renames and erasures in it are on disk for good.
void syncDirectory(const std::string& dir);

// What a name in a directory is, the name itself (a link is not followed).
enum class DiskEntry { None, File, Link, Directory, Other };
DiskEntry entryAt(const std::string& path, const std::string& name);
// The entry as a reason names it, in German ("ein Verzeichnis").
const char* entryText(DiskEntry entry);

// The permission bits a new file is made with. One that takes the place of a file keeps that
// file's bits (`kept`), set exactly on its descriptor before a byte is written, as the umask
// may have narrowed them at its creation: it is never more open than the file it replaces,
// not even for an instant. One with nothing before it is created with `bits` (0666 unless
// narrowed) and left to the user's umask.
struct FileMode {
  bool kept = false;
  mode_t bits = 0666;
};
// The mode of a new version of `target` (a link already followed): the permission bits of the
// file there (set-id and sticky bits are not carried), or a new file's when there is none.
// `name` is how errors name it.
FileMode replacementMode(const std::string& target, const std::string& name);

// Creates a new file at path for writing, with `mode`. The file is made new: whatever is
// under its name already (a temporary file a cut-short change left, or a link someone put
// there) is never followed or written through, but removed as itself; a directory there is
// an error.
int createFresh(const std::string& path, const std::string& name, const FileMode& mode);
// Writes bytes at offset; answers 0 or the error.
int writeAt(int fd, const uint8_t* bytes, size_t size, long long offset);
// Flushes and closes a file written at path (`error` the write's answer); on failure
// nothing is left of it.
void finishFresh(int fd, int error, const std::string& path, const std::string& name);
// Writes bytes to a new file at path with `mode` and flushes it; nothing is left of it on failure.
void writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& name,
                const FileMode& mode);

// The file a change of `path` lands in. A name that is a symbolic link stands for the file it
// points at (books kept on another disk that way): the new bytes go beside that file and are
// renamed over it, so the link stays a link. A name that does not exist yet is itself.
std::string changedFilePath(const std::string& path);

// Something that is no file where a rename must replace `target`, or where `path` must be
// erased: the rename or erasure would fail there at every try. Answers what stands there, or
// nullptr. `name` is how errors name the file.
const char* replaceObstacle(const std::string& target, const std::string& name);
const char* eraseObstacle(const std::string& path, const std::string& name);

// A text file too large to hold, written piece by piece: into a new temporary file "name~"
// beside it (beside the file a link points at), flushed and renamed over the old one by
// finishStreamedFile, so the old file stays whole until the new one is; it has the old file's
// mode, or a new file's when there was none. It changes one file alone and takes no part in
// a change set. A failure, or abandonStreamedFile, removes the temporary file.
struct StreamedFile {
  int handle = -1;
  std::string name;
  std::string target;   // where the file lands: the file a link points at, else the name itself
  std::string pending;  // bytes not yet written
  long long written = 0;
};
StreamedFile beginStreamedFile(const std::string& name);
void streamBytes(StreamedFile& file, const std::string& bytes);
void finishStreamedFile(StreamedFile& file);
void abandonStreamedFile(StreamedFile& file);
