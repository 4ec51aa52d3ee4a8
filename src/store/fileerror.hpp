// The one error of the file layer: a DOS run-time error number, the operation and the file.
// Thrown where a file operation fails and caught once, at the top of the program.
#pragma once

#include <string>
#include <utility>

#include "platform/printabletext.hpp"

struct FileError {
  int code = 0;            // DOS run-time error number, also the program's exit code
  std::string operation;   // e.g. "Öffnen", "Lesen"
  std::string fileName;
  std::string detail;      // why, when the number alone does not say it (a damaged file)

  // Spelled out so that FileError{code, operation, fileName} needs no empty detail.
  FileError() = default;
  FileError(int code, std::string operation, std::string fileName, std::string detail = {})
      : code(code), operation(std::move(operation)), fileName(std::move(fileName)), detail(std::move(detail)) {}
};

// The detail of error 5 for a data file's name that holds no regular file (a FIFO, a device).
inline constexpr const char* NotARegularFile = "keine gewöhnliche Datei";

// "Laufzeitfehler 2: Datei nicht gefunden: konto3.dat (Öffnen)" (UTF-8, for standard error),
// followed by ": " and the detail when there is one.
std::string fileErrorMessage(const FileError& error);

// The DOS number for an errno of the given kind of operation.
enum class FileAccess { Open, Read, Write, Directory, Other };
int dosErrorNumber(int errnoValue, FileAccess access);

// Why a path could not be used, where the DOS number's text does not say it (a loop of
// symbolic links, a name too long); "" for every other errno.
std::string pathProblem(int errnoValue);

// Throws the FileError for the current errno.
[[noreturn]] void throwFileError(FileAccess access, const std::string& operation,
                                 const std::string& fileName);
