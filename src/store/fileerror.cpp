/*
 * Turns the errno of a failed system call into a DOS error number and a German message.
 * throwFileError reads errno, packs the number and any path detail into a FileError, and
 * fileErrorMessage later renders that as one line. Nothing may overwrite errno between the failing
 * call and throwFileError.
 */
#include "store/fileerror.hpp"

#include <cerrno>
#include <cstdio>

// The errno decides first; the kind of access matters only for ENOENT and for values without a
// case. EIO, for example, becomes 100 for Read and 101 for Write.
int dosErrorNumber(int errnoValue, FileAccess access) {
  switch (errnoValue) {
    case ENOENT:
      return access == FileAccess::Directory ? 3 : 2;
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 103;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      break;
  }
  switch (access) {
    case FileAccess::Read:
      return 100;
    case FileAccess::Write:
      return 101;
    case FileAccess::Directory:
      return 3;
    // Open and Other end here.
    default:
      return 5;
  }
}

std::string fileErrorMessage(const FileError& error) {
  // Stays in place for a code that has no case below.
  const char* what = "Dateifehler";
  switch (error.code) {
    case 2: what = "Datei nicht gefunden"; break;
    case 3: what = "Pfad nicht gefunden"; break;
    case 4: what = "Zu viele offene Dateien"; break;
    case 5: what = "Zugriff verweigert"; break;
    case 100: what = "Lesefehler"; break;
    case 101: what = "Schreibfehler"; break;
    case 103: what = "Datei nicht geöffnet"; break;
    case 160: what = "Gerätefehler beim Schreiben"; break;
    case 205: what = "Gleitkommaüberlauf"; break;
    case 207: what = "Ungültige Gleitkommaoperation"; break;
  }
  std::string text = "Laufzeitfehler " + std::to_string(error.code) + ": " + what;
  if (!error.fileName.empty()) text += ": " + printableText(error.fileName);
  if (!error.operation.empty()) text += " (" + error.operation + ")";
  if (!error.detail.empty()) text += ": " + printableText(error.detail);
  return text;
}

void throwFileError(FileAccess access, const std::string& operation, const std::string& fileName) {
  // Saved first, because building the strings may change errno and both conversions must see the
  // same value.
  const int error = errno;
  throw FileError{dosErrorNumber(error, access), operation, fileName, pathProblem(error)};
}

std::string pathProblem(int errnoValue) {
  switch (errnoValue) {
    case ELOOP:
      return "eine Schleife symbolischer Verknüpfungen";
    case ENAMETOOLONG:
      return "der Pfad oder einer seiner Namen ist zu lang";
    default:
      return "";
  }
}
