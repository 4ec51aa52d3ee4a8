// Files of fixed-size records addressed by number, held in memory, and the directory and
// name operations of the data directory. Every failure throws a FileError; none is ever ignored.
//
// An opened file is held in memory; what is written changes only that copy. The changes
// reach the disk together as one change set (store/changeset): when the last open file is
// closed outside a ChangeSet, when a ChangeSet commits, and whenever the program waits for
// input.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RecordFile {
  int handle = -1;
  std::string name;
  size_t recordSize = 0;
};

// Opens an existing file for reading and writing.
RecordFile openRecordFile(const std::string& name, size_t recordSize);
// Creates the file, or empties an existing one.
RecordFile createRecordFile(const std::string& name, size_t recordSize);
// Like openRecordFile, but a missing file is an answer (false), not an error.
bool tryOpenRecordFile(const std::string& name, size_t recordSize, RecordFile& file);

// Number of whole records in the file, and its length in bytes (a partial record included).
long recordCount(const RecordFile& file);
long long fileByteSize(const RecordFile& file);
// Reads record k whole; a record past the end is error 100.
void readRecordBytes(const RecordFile& file, long k, uint8_t* bytes);
// Writes record k whole at its place (k may be the count, which appends; beyond is 101).
void writeRecordBytes(const RecordFile& file, long k, const uint8_t* bytes);
// Appends bytes at the file's end, whatever its record size (a text file written whole).
void appendBytes(const RecordFile& file, const std::string& bytes);
// Cuts the file to `count` records.
void truncateRecords(const RecordFile& file, long count);
void closeRecordFile(RecordFile& file);

// Name and directory operations relative to the current directory. eraseFile and
// copyFileBytes take part in the change set; renameFile and changeDirectory act at once.
// A copy is never more open than its source (imageModeLimit).
void eraseFile(const std::string& name);
bool fileExists(const std::string& name);
void copyFileBytes(const std::string& from, const std::string& to);
void renameFile(const std::string& from, const std::string& to);
void changeDirectory(const std::string& path);
// The names in a directory ("." and ".." left out); false when it does not exist.
bool listDirectory(const std::string& path, std::vector<std::string>& names);

// What a change set takes from the files in memory. The absolute paths of the files changed
// since the last commit, in the order they were first changed, and of those erased since.
std::vector<std::string> changedImagePaths();
std::vector<std::string> erasedImagePaths();
// The bytes a changed file is to have.
const std::vector<uint8_t>& imageBytes(const std::string& path);
// The permission bits a changed file may have at most: a copy's (a backup, an account moved
// down by a delete) are those of the file it copies, so the copy is never more open than its
// source; any other file's are all.
mode_t imageModeLimit(const std::string& path);
// The changes are decided: they count as on disk, and files no longer open are let go.
void markImagesCommitted();
// Forgets every change, open file and erasure.
void forgetImages();
