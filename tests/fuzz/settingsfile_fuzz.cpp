// tv.ini of arbitrary bytes, read as the launcher reads it: checked first, then the stored
// installation path. A refusal (DamagedSettingsFile) or a file error is an answer; a file that
// passes the check names a path, and reading never changes the directory.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzzcheck.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

namespace {

// Both strings are set once in LLVMFuzzerInitialize and then shared by all inputs of the process,
// which overwrite the same tv.ini one after the other.
std::string scratchDir;
std::string settingsPath;

// Runs as an exit handler, where an exception would terminate the process, so the overload taking
// an error_code is used and a failed removal is ignored.
void removeScratch() {
  std::error_code ignored;
  if (!scratchDir.empty()) std::filesystem::remove_all(scratchDir, ignored);
}

// O_TRUNC matters because the path is reused: without it a short input would keep the tail of a
// longer one before it. An input of 0 bytes skips the loop and leaves an empty file.
void writeWhole(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fuzzFailure(__FILE__, __LINE__, "open", "cannot write the scratch file " + path);
  size_t done = 0;
  // write may take fewer bytes than asked for, so the loop goes on from the count done so far.
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) fuzzFailure(__FILE__, __LINE__, "write", "cannot write the scratch file " + path);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

std::string readWhole(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "(missing)";
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

// A directory iterator gives no fixed order, so the names are sorted to make the comparison and
// the reported first entry repeatable.
std::vector<std::string> directoryEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mkdtemp replaces the six X in place, so it needs a writable buffer, and afterwards pattern
  // holds the real directory name.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/talvero-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) fuzzFailure(__FILE__, __LINE__, "mkdtemp", "no scratch directory");
  scratchDir = pattern;
  settingsPath = scratchDir + "/" + SettingsFileName;
  std::atexit(removeScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeWhole(settingsPath, data, size);
  const std::string original(reinterpret_cast<const char*>(data), size);
  const size_t records = size / SettingsRecordSize;
  std::string record3Text;
  // Record 3 ends at four record sizes, so at least four whole records must be there before the
  // copy may read them.
  if (records > 3) {
    SettingsBytes bytes{};
    std::copy_n(data + 3 * SettingsRecordSize, SettingsRecordSize, bytes.begin());
    record3Text = decodeSettingsRecord(bytes).text1;
  }
  // This works in one direction only: such a file must be refused, but one that is not plainly
  // damaged may still be refused for other reasons. Hence only passed together with plainlyDamaged
  // is a failure.
  const bool plainlyDamaged = size % SettingsRecordSize != 0 || records < 5 || record3Text.empty();

  bool passed = false;
  try {
    checkSettingsFile(settingsPath);
    passed = true;
  } catch (const DamagedSettingsFile& damage) {
    FUZZ_CHECK(!damage.message.empty(), "a refusal without a message");
  } catch (const FileError&) {
  }
  FUZZ_CHECK(!(passed && plainlyDamaged),
             "a file of " + std::to_string(size) + " bytes with record 3 text " + escaped(record3Text) + " passed");

  if (passed) {
    std::string stored;
    try {
      // Once the check has passed, a FileError here is a failure and no longer an acceptable
      // answer.
      stored = storedInstallPath(settingsPath);
    } catch (const FileError& error) {
      fuzzFailure(__FILE__, __LINE__, "storedInstallPath", "a checked file gave " + fileErrorMessage(error));
    }
    FUZZ_CHECK(stored == record3Text, "stored path " + escaped(stored) + ", record 3 holds " + escaped(record3Text));
  }

  // Reading leaves the file as it was and writes nothing beside it.
  FUZZ_CHECK(readWhole(settingsPath) == original, "reading changed " + settingsPath);
  const std::vector<std::string> entries = directoryEntries(scratchDir);
  FUZZ_CHECK(entries == std::vector<std::string>{SettingsFileName},
             "reading left " + std::to_string(entries.size()) + " entries in the directory, first " +
                 (entries.empty() ? std::string("none") : escaped(entries.front())));
  return 0;
}
