#include "store/fileerror.hpp"

#include <cerrno>
#include <cstdio>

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
    default:
      return 5;
  }
}

std::string fileErrorMessage(const FileError& error) {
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

std::string printableText(const std::string& bytes) {
  std::string text;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The length of a well-formed UTF-8 sequence starting here, 0 for none.
    size_t length = 0;
    if (lead >= 0x20 && lead < 0x7F) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length > 1) {
      if (i + length > bytes.size()) {
        length = 0;
      } else {
        for (size_t k = 1; k < length; ++k)
          if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) length = 0;
      }
      // Overlong forms and surrogates are stray bytes too.
      const auto second = length > 1 ? static_cast<unsigned char>(bytes[i + 1]) : 0;
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        length = 0;
    }
    if (lead == '\\') {
      text += "\\\\";
      ++i;
    } else if (length == 0) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
      text += escaped;
      ++i;
    } else {
      text.append(bytes, i, length);
      i += length;
    }
  }
  return text;
}

void throwFileError(FileAccess access, const std::string& operation, const std::string& fileName) {
  throw FileError{dosErrorNumber(errno, access), operation, fileName};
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
