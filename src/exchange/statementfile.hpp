// Reading a bank statement or rules file whole, through the system-call table, before the
// books are locked.
#pragma once

#include <string>

// A statement or rules file is a regular file of at most 64 MiB: a FIFO would hang the import
// while it holds the books' lock, a device such as /dev/zero would never end. The file is
// opened without waiting (a FIFO's open waits for a writer) and checked by its open handle, so
// what is read is what was checked, links followed. Answers the bytes of the file `path`;
// throws StatementError naming it as `shown`, with the reason, where it cannot be opened or
// read, is no regular file or is larger than that; `kind` names what the file should have been
// ("ist ein Verzeichnis, kein Kontoauszug").
std::string fileText(const std::string& path, const std::string& shown, const std::string& kind = "Kontoauszug");
