// Files of fixed-size records addressed by number, and the directory and name operations
// of the data directory. Every failure throws a FileError; none is ever ignored.
//
// Changes are atomic. An opened file is held in memory; what is written changes only that
// copy. The changes reach the disk as one change set: every target is checked first (a file,
// a link to one, or nothing), each changed file is written whole to a new temporary file
// "name~" beside it and flushed, a journal names the renames when more than one file takes
// part, the temporary files are renamed over the old ones, the directories are flushed and
// the journal is removed. A set commits when the last open file is closed (outside a
// ChangeSet), when a ChangeSet commits, and whenever the program waits for input. A journal
// left behind by a crash is completed by completeJournals before anything is read.
#pragma once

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

// A text file too large to hold, written piece by piece: into a new temporary file "name~"
// beside it (beside the file a link points at), flushed and renamed over the old one by
// finishStreamedFile, so the old file stays whole until the new one is. It changes one file
// alone and takes no part in a change set. A failure, or abandonStreamedFile, removes the
// temporary file.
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

// Name and directory operations relative to the current directory. eraseFile and
// copyFileBytes take part in the change set; renameFile and changeDirectory act at once.
void eraseFile(const std::string& name);
bool fileExists(const std::string& name);
void copyFileBytes(const std::string& from, const std::string& to);
void renameFile(const std::string& from, const std::string& to);
void changeDirectory(const std::string& path);
// The names in a directory ("." and ".." left out); false when it does not exist.
bool listDirectory(const std::string& path, std::vector<std::string>& names);

// Brackets an operation that changes several files together: closing files inside it
// commits nothing; commit() writes all as one change set. Left by an exception without
// commit(), its changes are dropped, so the files stay as they were.
struct ChangeSet {
  ChangeSet();
  ~ChangeSet();
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;
  void commit();
  bool done = false;
};

// Writes every pending change to disk now, as one change set.
void commitChanges();
// What the program does before each wait for input: commitChanges, unless an operation of
// several files is in the middle of its ChangeSet.
void commitAtInputWait();
// Called after each change set has reached the disk (tests and tools watch the states the
// files pass through); nullptr for none.
void setCommitObserver(void (*observer)());
// Drops every pending change and forgets every open file (after a failure, or a test).
void discardChanges();
// The name of the journal of a change set of several files: in the data directory when an
// account file takes part, else in the installation directory.
inline constexpr const char* JournalName = "talvero.jnl";

// A journal names only files of the books, by their plain names, so that it means the same
// after the installation is moved or copied: the account files (kontoN, vorlN, ablageN with
// .dat or .bak) of the data directory, and tv.ini, buchungen.txt and bilanz.txt of the
// installation directory, whichever of the two the journal lies in.
bool isJournalName(const std::string& name);
// One line of a journal: "R\tNAME~\tNAME" (NAME's new bytes in NAME~ take its place; for a
// symbolic link NAME, beside the file it points at) or "U\tNAME" (NAME is erased).
struct JournalStep {
  bool erase = false;
  std::string name;
};
// Reads a journal's text, each line ended by a newline. Anything else (a path, a name the
// books do not use, a line of another form) refuses the whole journal: false, and the reason
// in German, naming the line.
bool readJournal(const std::string& text, std::vector<JournalStep>& steps, std::string& reason);
// Completes the change sets that the journals of the installation in `installDirectory` and
// of its data directory name, if any were left behind. A journal that names anything else,
// or whose files something stands in the way of (a directory, say), ends with an error that
// says so, and nothing is changed. True when a journal was completed.
bool completeJournals(const std::string& installDirectory);
