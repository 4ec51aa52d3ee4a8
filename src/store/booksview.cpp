/*
 * Loads a booking file into memory and answers questions about its records from there.
 * readWholeFile turns a path into bytes or a FileError; viewedFile takes those bytes over and
 * decodes the dates up to the header's count. The accessors then find record k at k *
 * BookingRecordSize and check no index, so the caller keeps k in range.
 */
#include "store/booksview.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "store/fileerror.hpp"
#include "store/oscalls.hpp"

namespace {

// throwFileError is handed no error number, so the saved one goes back into errno, which the close
// in between may have changed.
[[noreturn]] void failWith(int error, FileAccess access, const char* operation, const std::string& path) {
  errno = error;
  throwFileError(access, operation, path);
}

}  // namespace

std::vector<uint8_t> readWholeFile(const std::string& path) {
  // Without blocking, as the program opens them: a FIFO would hang the reader in the open.
  const int fd = osCalls.open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) throwFileError(FileAccess::Open, "Öffnen", path);
  std::vector<uint8_t> bytes;
  struct stat info {};
  int error = 0;
  bool shortRead = false;
  if (osCalls.fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    osCalls.close(fd);
    throw FileError{5, "Öffnen", path, NotARegularFile};
  } else {
    // The size is fixed here: bytes appended later are not read, and an empty file skips the loop.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size() && error == 0 && !shortRead) {
      const ssize_t got = osCalls.pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      else if (got == 0) shortRead = true;
      else done += static_cast<size_t>(got);
    }
  }
  // The first failure wins; a failing close counts only when the reading went well.
  if (osCalls.close(fd) != 0 && error == 0 && !shortRead) error = errno;
  if (shortRead) throw FileError{100, "Lesen", path};
  if (error == EISDIR) failWith(error, FileAccess::Open, "Öffnen", path);
  if (error != 0) failWith(error, FileAccess::Read, "Lesen", path);
  return bytes;
}

ViewedFile viewedFile(std::vector<uint8_t> bytes) {
  ViewedFile file;
  file.present = true;
  file.bytes = std::move(bytes);
  const long records = recordsIn(file);
  if (records == 0) return file;
  const long count = bookingNumberAt(file.bytes.data());
  // With 10 records, a count of 25 gives last 9 and a count of -3 gives 0, so the header itself is
  // decoded in either case.
  const long last = std::clamp(count, 0L, records - 1);
  const size_t decoded = static_cast<size_t>(last + 1);
  file.dates.resize(decoded);
  file.namesDay.resize(decoded);
  std::string date;  // reused: most dates fit its buffer
  for (size_t k = 0; k < decoded; ++k) {
    const uint8_t* at = file.bytes.data() + k * BookingRecordSize;
    date.assign(bookingTextAt(at, BookingText::Date));
    file.dates[k] = dateTextToNumber(date);
    // bookingTextAt holds an overlong length to the field, so the raw length byte is tested here.
    file.namesDay[k] = at[BookingTextFields[0].offset] <= BookingTextFields[0].capacity && namesMonthAndDay(date);
  }
  return file;
}

ViewedRecord recordAt(const ViewedFile& file, size_t k) {
  const uint8_t* at = file.bytes.data() + k * BookingRecordSize;
  return {bookingAmountAt(at), file.dates[k], bookingFrequencyAt(at), bookingPostedAt(at), file.namesDay[k]};
}

int16_t numberOf(const ViewedFile& file, long k) {
  return bookingNumberAt(file.bytes.data() + k * static_cast<long>(BookingRecordSize));
}

// The division drops an incomplete record at the end.
long recordsIn(const ViewedFile& file) { return static_cast<long>(file.bytes.size() / BookingRecordSize); }

// The view points into file.bytes and is valid only while those bytes stay in place.
std::string_view recordText(const ViewedFile& file, long k, BookingText text) {
  return bookingTextAt(file.bytes.data() + k * static_cast<long>(BookingRecordSize), text);
}

BookingRecord viewedBooking(const ViewedFile& file, long k) {
  return bookingRecordAt(file.bytes.data() + k * static_cast<long>(BookingRecordSize));
}
