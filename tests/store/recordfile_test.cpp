/*
 * Drives record files, their error numbers and streamed files on real files in a scratch
 * directory. Changes to a record file reach the disk when it is closed, so disk failures are
 * expected from closeRecordFile and not from the writes before it. To provoke such failures the
 * tests replace single entries of osCalls, the table the store calls the operating system through.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "support/tempdir.hpp"

namespace {

// Runs `action` and returns the run-time error number it ended with (0 when none).
template <typename Action>
int errorOf(Action action) {
  // Only FileError is turned into a number; any other exception leaves the helper and fails the
  // test.
  try {
    action();
  } catch (const FileError& error) {
    return error.code;
  }
  return 0;
}

std::vector<uint8_t> threeRecords() { return {1, 1, 1, 2, 2, 2, 3, 3, 3}; }

}  // namespace

TEST(RecordFile, ReadsAndWritesWholeRecordsAtTheirNumber) {
  ScratchDir dir;
  writeFileBytes("f.dat", threeRecords());
  RecordFile file = openRecordFile("f.dat", 3);
  EXPECT_EQ(recordCount(file), 3);
  uint8_t record[3];
  // Records count from 0, so number 1 is the second group of three bytes.
  readRecordBytes(file, 1, record);
  EXPECT_EQ(record[0], 2);
  const uint8_t seven[3] = {7, 7, 7};
  writeRecordBytes(file, 1, seven);
  writeRecordBytes(file, 3, seven);  // appends
  // Keeps records 0 and 1, which drops both the old third record and the one just appended.
  truncateRecords(file, 2);
  closeRecordFile(file);
  EXPECT_EQ(fileBytes("f.dat"), (std::vector<uint8_t>{1, 1, 1, 7, 7, 7}));
}

TEST(RecordFile, FailuresCarryTheirNumbers) {
  ScratchDir dir;
  writeFileBytes("f.dat", threeRecords());
  uint8_t record[3] = {};
  // Built by hand with -1 where an open file has its descriptor, so that reading meets a file that
  // is not open.
  RecordFile closed{-1, "f.dat", 3};

  EXPECT_EQ(errorOf([] { openRecordFile("missing.dat", 3); }), 2);
  // A missing directory is 3 where a missing file is 2, though the system reports ENOENT for both.
  EXPECT_EQ(errorOf([] { changeDirectory("nowhere/daten"); }), 3);
  EXPECT_EQ(errorOf([] { eraseFile("missing.dat"); }), 2);
  EXPECT_EQ(errorOf([] { renameFile("missing.dat", "other.dat"); }), 2);
  EXPECT_EQ(errorOf([&] { readRecordBytes(closed, 0, record); }), 103);
  EXPECT_EQ(errorOf([&] {
              RecordFile file = openRecordFile("f.dat", 3);
              readRecordBytes(file, 3, record);  // past the end
            }),
            100);
  EXPECT_EQ(errorOf([&] {
              RecordFile file = openRecordFile("f.dat", 3);
              // With three records, number 3 would append; number 5 would leave record 4 undefined
              // and is refused.
              writeRecordBytes(file, 5, record);  // beyond the end: no gap may appear
            }),
            101);
  EXPECT_EQ(fileBytes("f.dat"), threeRecords());
}

// The number depends on the kind of access as well as on errno: EIO is 100 when reading and 101
// when writing, ENOENT is 2 for a file and 3 for a directory.
TEST(RecordFile, OperatingSystemErrorsMapToDosNumbers) {
  struct Case {
    int errnoValue;
    FileAccess access;
    int code;
  } cases[] = {
      {ENOENT, FileAccess::Open, 2},   {ENOENT, FileAccess::Directory, 3}, {ENOTDIR, FileAccess::Open, 3},
      {EMFILE, FileAccess::Open, 4},   {ENFILE, FileAccess::Open, 4},      {EACCES, FileAccess::Open, 5},
      {EROFS, FileAccess::Write, 5},   {EPERM, FileAccess::Other, 5},      {EISDIR, FileAccess::Open, 5},
      {EIO, FileAccess::Read, 100},    {ENOSPC, FileAccess::Write, 101},   {EDQUOT, FileAccess::Write, 101},
      {EFBIG, FileAccess::Write, 101}, {EIO, FileAccess::Write, 101},      {EBADF, FileAccess::Read, 103},
  };
  for (const Case& c : cases) EXPECT_EQ(dosErrorNumber(c.errnoValue, c.access), c.code) << c.errnoValue;
}

TEST(RecordFile, AccessDeniedOnOpen) {
  ScratchDir dir;
  writeFileBytes("f.dat", threeRecords());
  osCalls.open = [](const char*, int, mode_t) -> int {
    errno = EROFS;
    return -1;
  };
  EXPECT_EQ(errorOf([] { openRecordFile("f.dat", 3); }), 5);
}

TEST(RecordFile, FullDiskLeavesTheFileAsItWas) {
  ScratchDir dir;
  writeFileBytes("f.dat", threeRecords());
  const uint8_t seven[3] = {7, 7, 7};
  // The disk takes one byte, then is full; or a write stops short without an error; or the
  // flush fails: the change is no success, and the file stays as it was, with nothing left
  // beside it.
  const decltype(OsCalls::pwrite) oneByteThenFull = [](int fd, const void* buffer, size_t, off_t offset) -> ssize_t {
    // Static, as the lambda captures nothing. Even calls write one byte, odd ones fail, so a
    // writer that goes on after a partial write runs into ENOSPC.
    static int calls = 0;
    if (calls++ % 2 == 0) return realOsCalls().pwrite(fd, buffer, 1, offset);
    errno = ENOSPC;
    return -1;
  };
  // A result of 0 sets no errno, so the writer has to notice the missing progress itself instead
  // of looping or reporting success.
  const decltype(OsCalls::pwrite) shortWrite = [](int, const void*, size_t, off_t) -> ssize_t { return 0; };
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    RecordFile file = openRecordFile("f.dat", 3);
    writeRecordBytes(file, 1, seven);
    writeRecordBytes(file, 3, seven);  // appends
    // The failing call is put in place after both writes, so it is the close that meets it. The
    // changed record and the appended one must fail together.
    if (variant == 0) osCalls.pwrite = oneByteThenFull;
    if (variant == 1) osCalls.pwrite = shortWrite;
    if (variant == 2) osCalls.fsync = [](int) { errno = EIO; return -1; };
    EXPECT_EQ(errorOf([&] { closeRecordFile(file); }), 101);
    // The real calls come back before the next round, which would otherwise run with two failures
    // at once.
    osCalls = realOsCalls();
    EXPECT_EQ(fileBytes("f.dat"), threeRecords());
    EXPECT_FALSE(pathExists("f.dat~"));
  }
  // Written whole once the disk takes it.
  RecordFile file = openRecordFile("f.dat", 3);
  writeRecordBytes(file, 3, seven);
  closeRecordFile(file);
  EXPECT_EQ(fileBytes("f.dat"), (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 7, 7, 7}));
}

TEST(RecordFile, MessageNamesNumberOperationAndFile) {
  EXPECT_EQ(fileErrorMessage(FileError{2, "Öffnen", "konto3.dat"}),
            "Laufzeitfehler 2: Datei nicht gefunden: konto3.dat (Öffnen)");
  // Control characters in a path appear as hex escapes, so the message stays on one line.
  EXPECT_EQ(fileErrorMessage(FileError{3, "Verzeichniswechsel", "/a\a\nb/"}),
            "Laufzeitfehler 3: Pfad nicht gefunden: /a\\x07\\x0Ab/ (Verzeichniswechsel)");
}

// A backslash is doubled so that one in the text can't be taken for the start of an escape. Bytes
// that form no valid UTF-8 are escaped one by one: the overlong pair C0 AF gives two escapes.
TEST(RecordFile, PrintableTextKeepsUtf8AndEscapesTheRest) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"/home/anna/Bücher/", "/home/anna/Bücher/"},
      {"\t\r\x7f", "\\x09\\x0D\\x7F"},
      {"C:\\TV\\", "C:\\\\TV\\\\"},
      {"M\x81LLER", "M\\x81LLER"},           // CP437 ü is no UTF-8
      {"\xc3", "\\xC3"},                     // a sequence cut off
      {"\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},  // overlong, surrogate
      {"€ \xf0\x9f\x93\x92", "€ \xf0\x9f\x93\x92"},
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.in;
}

// A streamed file replaces the old one only when finished; a link stays a link, its target
// replaced; an abandoned one leaves the old file and no temporary file.
TEST(RecordFile, StreamedFileReplacesTheOldOneOnlyWhenFinished) {
  ScratchDir dir;
  writeFileBytes("target.txt", {'a', 'l', 't'});
  ASSERT_EQ(::symlink("target.txt", "out.txt"), 0);
  StreamedFile file = beginStreamedFile("out.txt");
  streamBytes(file, std::string(100000, 'x'));
  streamBytes(file, "y");
  // Read through the link while the new text is still being streamed: the old content must be
  // there until the finish.
  EXPECT_EQ(fileBytes("out.txt"), (std::vector<uint8_t>{'a', 'l', 't'}));
  finishStreamedFile(file);
  std::vector<uint8_t> whole(100000, 'x');
  whole.push_back('y');
  EXPECT_EQ(fileBytes("target.txt"), whole);
  char link[64] = {};
  // readlink answers the length of the link's text, 10 for "target.txt". Had the link itself been
  // replaced by a plain file, it would answer -1.
  EXPECT_EQ(::readlink("out.txt", link, sizeof link - 1), 10);
  EXPECT_FALSE(fileExists("target.txt~"));

  StreamedFile dropped = beginStreamedFile("target.txt");
  streamBytes(dropped, "neu");
  abandonStreamedFile(dropped);
  EXPECT_EQ(fileBytes("target.txt"), whole);
  EXPECT_FALSE(fileExists("target.txt~"));
}
