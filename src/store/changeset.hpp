// Change sets: the changes of the record files held in memory reach the disk together, all
// or none, and a journal left behind by a crash is completed before anything is read.
//
// Every target is checked first (a file, a link to one, or nothing), each changed file is
// written whole to a new temporary file "name~" beside it, with the mode of the file it
// replaces (of a new file: what the umask leaves), and flushed, a journal names the
// renames when more than one file takes part, the temporary files are renamed over the old
// ones, the directories are flushed and the journal is removed.
#pragma once

#include <string>
#include <vector>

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

// True while an operation of several files is in the middle of its ChangeSet; closing a
// record file commits only outside one. enterChangeSet and leaveChangeSet bracket such an
// operation without committing at its end.
bool insideChangeSet();
void enterChangeSet();
void leaveChangeSet();

// The name of the journal of a change set of several files: in the data directory when an
// account file takes part, else in the installation directory.
inline constexpr const char* JournalName = "talvero.jnl";

// A journal names only files of the books, by their plain names (isBooksFileName), so that
// it means the same after the installation is moved or copied: the account files of the
// data directory, and tv.ini, buchungen.txt and bilanz.txt of the installation directory,
// whichever of the two the journal lies in.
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
