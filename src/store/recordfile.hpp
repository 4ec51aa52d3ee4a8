// Files of fixed-size records addressed by number, and the directory and name operations
// of the data directory. Every failure throws a FileError; none is ever ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RecordFile {
  int fd = -1;
  std::string name;
  size_t recordSize = 0;
};

// Opens an existing file for reading and writing.
RecordFile openRecordFile(const std::string& name, size_t recordSize);
// Creates the file, or empties an existing one.
RecordFile createRecordFile(const std::string& name, size_t recordSize);
// Like openRecordFile, but a missing file is an answer (false), not an error.
bool tryOpenRecordFile(const std::string& name, size_t recordSize, RecordFile& file);

// Number of whole records in the file.
long recordCount(const RecordFile& file);
// Reads record k whole; a record past the end is error 100.
void readRecordBytes(const RecordFile& file, long k, uint8_t* bytes);
// Writes record k whole at its place (k may be the count, which appends); a short write is 101.
void writeRecordBytes(const RecordFile& file, long k, const uint8_t* bytes);
// Cuts the file to `count` records.
void truncateRecords(const RecordFile& file, long count);
void closeRecordFile(RecordFile& file);

// Name and directory operations relative to the current directory.
void eraseFile(const std::string& name);
bool fileExists(const std::string& name);
void renameFile(const std::string& from, const std::string& to);
void changeDirectory(const std::string& path);
