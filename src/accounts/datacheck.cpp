#include "accounts/datacheck.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <set>

#include "accounts/amounttext.hpp"
#include "store/accountfiles.hpp"
#include "store/booksview.hpp"
#include "store/changeset.hpp"
#include "store/datetext.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

namespace {

// The files are read here straight through osCalls (readWholeFile), read-only: the record-file
// layer opens for writing and would take part in change sets, and the check must leave every
// byte and every journal as it finds them.

[[noreturn]] void failWith(int error, FileAccess access, const char* operation, const std::string& path) {
  errno = error;
  throwFileError(access, operation, path);
}

std::set<std::string> directoryNames(const std::string& path) {
  // Its files are read by name: one that lists but cannot be searched is named itself, with
  // why, and never taken for an empty one.
  const int probe = osCalls.open((path + ".").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (probe >= 0) {
    osCalls.close(probe);
  } else if (const int error = errno; error != ENOENT) {
    throw FileError{dosErrorNumber(error, FileAccess::Directory), "Lesen", path, pathProblem(error)};
  }
  std::vector<std::string> names;
  if (!listDirectory(path, names)) failWith(ENOENT, FileAccess::Directory, "Lesen", path);
  return std::set<std::string>(names.begin(), names.end());
}

void report(std::vector<Finding>& findings, const std::string& file, int record, const std::string& text) {
  findings.push_back({file, record, text, false});
}

void note(std::vector<Finding>& findings, const std::string& file, int record, const std::string& text) {
  findings.push_back({file, record, text, true});
}

std::string lengthText(size_t size, size_t recordSize) {
  return "die Länge von " + std::to_string(size) + " Bytes ist keine ganze Zahl von Einträgen zu " +
         std::to_string(recordSize) + " Bytes";
}

// Amounts agree when they round to the same cent: a Real6 and a sum of doubles differ in
// their last bits.
bool sameCents(double a, double b) { return std::round(a * 100) == std::round(b * 100); }

// The texts' names, beside BookingTextFields: in a booking, and in the header.
constexpr const char* BookingTextNames[] = {"Datum", "Empfänger", "Memo"};
constexpr const char* HeaderTextNames[] = {"Datum", "Kontoname", "Anfangssaldo"};

// The layout rules of every booking file, and in an account file the balance value. A
// planning file's header amount is rewritten only when the plan is worked on, so between
// times it may lag behind the account: no rule fixes it. The archive's amount is the
// closing's own. The program computes every balance and writes the balance value with each
// header, so one that lags (the old program's closing took the archived amounts off it) is
// a note, not damage.
void checkBookingFile(const ViewedFile& viewed, const std::string& file, bool accountFile,
                      std::vector<Finding>& findings) {
  const std::vector<uint8_t>& bytes = viewed.bytes;
  if (bytes.size() % BookingRecordSize != 0) report(findings, file, -1, lengthText(bytes.size(), BookingRecordSize));
  const long records = recordsIn(viewed);
  if (records == 0) {
    report(findings, file, -1, "die Datei enthält keinen Kopfeintrag");
    return;
  }
  const ViewedRecord header = recordAt(viewed, 0);
  const long count = numberOf(viewed, 0);
  if (count != records - 1)
    report(findings, file, 0,
           "der Kopfeintrag nennt " + std::to_string(count) + " Buchungen, die Datei enthält " +
               std::to_string(records - 1));
  // Records past the count are no bookings; a count past the records leaves the rest unread
  // (the view decodes those up to the count held to the records).
  double balance = decimalTextToNumber(std::string(recordText(viewed, 0, BookingText::Memo)));
  for (size_t k = 0; k < decodedIn(viewed); ++k) {
    const ViewedRecord record = recordAt(viewed, k);
    const uint8_t* raw = bytes.data() + k * BookingRecordSize;
    const int at = static_cast<int>(k);
    if (k > 0 && numberOf(viewed, at) != at)
      report(findings, file, at, "die Nummer " + std::to_string(numberOf(viewed, at)) + " weicht von der Stelle " +
                                     std::to_string(k) + " ab");
    for (size_t t = 0; t < 3; ++t)
      if (const BookingTextField& field = BookingTextFields[t]; raw[field.offset] > field.capacity)
        report(findings, file, at,
               "das Längenbyte " + std::to_string(raw[field.offset]) + " des Felds " +
                   (k == 0 ? HeaderTextNames[t] : BookingTextNames[t]) + " ist größer als dessen " +
                   std::to_string(field.capacity) + " Zeichen");
    // A day past its month's end (31.2.26) is a date the program makes; no day or month is none.
    // An over-long length byte is named above already.
    if (k > 0 && raw[BookingTextFields[0].offset] <= BookingTextFields[0].capacity && !record.namesDay)
      report(findings, file, at,
             "das Datum \"" + printableText(std::string(recordText(viewed, at, BookingText::Date))) +
                 "\" nennt keinen Tag und Monat");
    if (record.frequency < 0 || record.frequency > 5)
      report(findings, file, at, "die Häufigkeit " + std::to_string(record.frequency) + " liegt nicht zwischen 0 und 5");
    if (k > 0 && record.posted == 1) balance += record.amount;
  }
  if (accountFile && count >= 0 && count <= records - 1 && !sameCents(header.amount, balance))
    note(findings, file, 0,
         "der Saldo " + groupedAmountText(header.amount) + " im Kopfeintrag weicht von " + groupedAmountText(balance) +
             " ab, dem Anfangssaldo mit den gebuchten Beträgen, mit dem Talvero rechnet; die nächste Änderung "
             "schreibt ihn neu");
}

// The number N of a name "konto" + N + ".dat" as the program builds it, or 0.
int kontoNumber(const std::string& name) {
  const std::string prefix = accountFilePrefix(FileKind::Konto);
  const std::string extension = ".dat";
  if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
  if (digits.size() > 4 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(digits);
}

}  // namespace

namespace {

// The check, keeping the account files it read in `books` when it is given.
std::vector<Finding> checkFiles(const std::string& dir, BooksView* books) {
  BooksView dropped;
  BooksView& kept = books ? *books : dropped;
  kept = {};
  const std::string base = installPathOf(dir);
  const std::set<std::string> installNames = directoryNames(base);
  const std::vector<uint8_t> settings = readWholeFile(base + SettingsFileName);
  const std::string data = dataDirectoryOf(base) + "/";
  // Findings name the books' files as they lie in the installation: "daten/konto2.dat".
  const std::string shown = std::string(DataDirectoryName) + "/";
  const std::set<std::string> dataNames = directoryNames(data);

  std::set<int> accounts;
  for (const std::string& name : dataNames)
    if (const int number = kontoNumber(name); number > 0) accounts.insert(number);
  int enumerated = 0;  // what the program counts: up to the first missing number
  while (accounts.count(enumerated + 1)) ++enumerated;

  std::vector<Finding> findings;
  const std::string settingsFile = SettingsFileName;
  if (settings.size() % SettingsRecordSize != 0)
    report(findings, settingsFile, -1, lengthText(settings.size(), SettingsRecordSize));
  const size_t settingsRecords = settings.size() / SettingsRecordSize;
  if (settingsRecords < 5)
    report(findings, settingsFile, -1,
           "die Datei enthält " + std::to_string(settingsRecords) + " statt mindestens 5 Einträgen");
  const auto settingsRecord = [&settings](long k) {
    SettingsBytes record{};
    std::copy_n(settings.begin() + k * static_cast<long>(SettingsRecordSize), SettingsRecordSize, record.begin());
    return decodeSettingsRecord(record);
  };
  if (settingsRecords > 1) {
    const int stored = settingsRecord(1).int3;
    if (stored != enumerated)
      report(findings, settingsFile, 1,
             "die Kontenzahl ist " + std::to_string(stored) + ", das Programm zählt " + std::to_string(enumerated));
  }
  if (settingsRecords > 3) {
    const std::string stored = settingsRecord(3).text1;
    if (stored.empty())
      report(findings, settingsFile, 3,
             "nennt kein Installationsverzeichnis (der Pfad ist leer) statt " + printableText(base));
    else if (!namesInstallation(stored, base))
      report(findings, settingsFile, 3,
             "nennt " + printableText(stored) + " als Installationsverzeichnis statt " + printableText(base));
  }

  const std::string journalText =
      "eine unterbrochene Änderung mehrerer Dateien ist nicht abgeschlossen; Talvero schließt sie beim nächsten "
      "Start ab";
  // A journal that names anything but files of the books is refused by the start, not completed.
  const auto checkJournal = [&findings, &journalText](const std::string& path, const std::string& shown) {
    const std::vector<uint8_t> bytes = readWholeFile(path);
    std::vector<JournalStep> steps;
    std::string reason;
    if (readJournal(std::string(bytes.begin(), bytes.end()), steps, reason))
      report(findings, shown, -1, journalText);
    else
      report(findings, shown, -1,
             printableText("das Journal einer unterbrochenen Änderung ist beschädigt: " + reason +
                           "; Talvero schließt es nicht ab und startet nicht, solange es da ist"));
  };
  if (installNames.count(JournalName)) checkJournal(base + JournalName, JournalName);
  if (dataNames.count(JournalName)) checkJournal(data + JournalName, shown + JournalName);
  // A change cut short before its renames leaves its temporary files; without a journal
  // nothing will take them up, and the files they were meant for are whole as they are.
  const auto noteLeftovers = [&findings](const std::set<std::string>& names, const std::string& prefix) {
    if (names.count(JournalName)) return;
    for (const std::string& name : names)
      if (name.size() > 1 && name.back() == '~')
        note(findings, prefix + name, -1,
             "eine Zwischendatei, die eine abgebrochene Änderung hinterlassen hat; Talvero braucht sie nicht, sie "
             "kann gelöscht werden");
  };
  noteLeftovers(installNames, "");
  noteLeftovers(dataNames, shown);

  const int highest = accounts.empty() ? 0 : *accounts.rbegin();
  const std::string highestName = accountFileName(FileKind::Konto, highest, ".dat");
  for (int number = 1; number <= highest; ++number) {
    const std::string konto = accountFileName(FileKind::Konto, number, ".dat");
    if (!accounts.count(number)) {
      // One finding a gap, however wide: a stray konto900.dat is one mistake, not 899.
      int last = number;
      while (!accounts.count(last + 1)) ++last;
      const std::string also = last > number ? " wie alle bis " + accountFileName(FileKind::Konto, last, ".dat") : "";
      report(findings, shown + konto, -1,
             "fehlt" + also + ", obwohl es " + highestName +
                 " gibt (Konten hinter einer Lücke sieht das Programm nicht)");
      number = last;
      continue;
    }
    kept.accounts.resize(static_cast<size_t>(number));
    ViewedAccount& account = kept.accounts.back();
    const std::pair<std::string, ViewedFile*> files[] = {{konto, &account.konto},
                                                         {accountFileName(FileKind::Vorl, number, ".dat"), &account.plan},
                                                         {accountFileName(FileKind::Ablage, number, ".dat"), &account.archive}};
    for (const auto& [name, viewed] : files) {
      if (!dataNames.count(name)) {
        report(findings, shown + name, -1, "fehlt (zu " + konto + ")");
        continue;
      }
      *viewed = viewedFile(readWholeFile(data + name));
      checkBookingFile(*viewed, shown + name, name == konto, findings);
      // Without a caller that reads on, one file at a time is held.
      if (!books) *viewed = {};
    }
    // A backup is a copy of its file and keeps the same rules. One that cannot be read is
    // said, not thrown: the books are whole without it, and the export goes on.
    for (const std::string& name : {accountFileName(FileKind::Konto, number, ".bak"), accountFileName(FileKind::Vorl, number, ".bak")}) {
      if (!dataNames.count(name)) continue;
      std::vector<uint8_t> bytes;
      try {
        bytes = readWholeFile(data + name);
      } catch (const FileError& failure) {
        report(findings, shown + name, -1,
               "die Sicherung lässt sich nicht lesen: " + fileErrorMessage({failure.code, failure.operation, ""}));
        continue;
      }
      checkBookingFile(viewedFile(std::move(bytes)), shown + name, name[0] == 'k', findings);
    }
  }
  return findings;
}

}  // namespace

std::vector<Finding> checkInstallation(const std::string& dir) { return checkFiles(dir, nullptr); }

std::vector<Finding> checkInstallation(const std::string& dir, BooksView& books) { return checkFiles(dir, &books); }

bool damaged(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& finding) { return !finding.note; });
}

std::string findingLine(const Finding& finding) {
  std::string line = (finding.note ? "Hinweis: " : "") + printableText(finding.file);
  if (finding.record >= 0) line += ", Eintrag " + std::to_string(finding.record);
  return line + ": " + finding.text;
}
