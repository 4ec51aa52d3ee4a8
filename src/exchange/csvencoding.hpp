// A CSV statement's bytes as UTF-8, in the encoding its profile states: banks state theirs,
// and some write either.
#pragma once

#include <string>

// Auto: each line UTF-8 where its bytes are valid UTF-8, else Windows-1252, for banks that write
// either. Windows-1252 stands for ISO-8859-1 too.
enum class CsvEncoding { Utf8, Windows1252, Auto };

// The bytes as UTF-8 in the encoding given, without a byte order mark (which means UTF-8).
// Banks state their encoding and one that writes Windows-1252 may write bytes that happen to be
// valid UTF-8, so a stated encoding is kept to; Auto serves the banks that offer both. Bytes
// stated as UTF-8 that are not are refused at their line when `strict`, for reading them as
// anything else would be a guess; else (to find a header) read as Auto.
std::string utf8Text(const std::string& bytes, CsvEncoding encoding, bool strict, const std::string& file);
