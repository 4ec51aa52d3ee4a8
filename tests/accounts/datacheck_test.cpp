// The data check on an installation written byte by byte: a whole one, then each rule broken
// on its own. The check must name exactly the broken rule and change no byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounts/datacheck.hpp"
#include "store/fileerror.hpp"
#include "store/oscalls.hpp"
#include "store/real6.hpp"
#include "store/records.hpp"
#include "support/tempdir.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the encoded records without anything between them, as they stand in a file. A record the
// encoder refuses fails the test here.
Bytes bookingFile(const std::vector<BookingRecord>& records) {
  Bytes bytes;
  for (const BookingRecord& record : records) {
    BookingBytes one{};
    EXPECT_TRUE(encodeBookingRecord(record, one));
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// tv.ini with records 0 to 4, naming `path` and `accounts` accounts.
Bytes settingsFile(const std::string& path, int accounts) {
  Bytes bytes;
  // Five records are the fewest the check accepts. Record 1 carries the account count and record 3
  // the installation path; the others keep their defaults.
  for (int k = 0; k <= 4; ++k) {
    SettingsRecord record;
    if (k == 1) record.int3 = static_cast<int16_t>(accounts);
    if (k == 3) record.text1 = path;
    const SettingsBytes one = encodeSettingsRecord(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// Two accounts. Account 1 opens with 100.00, has two posted bookings (+20, -5.50) and one
// not yet posted (1000), so its balance value is 114.50; its plan holds one booking, and
// it was opened for editing once (the backups). Account 2 is new: -12.50, no bookings.
void writeInstallation(const std::string& path) {
  writeFileBytes("tv.ini", settingsFile(path, 2));
  // The directory has to exist before the files below are written into it. ASSERT_EQ leaves a
  // function with a bare return, which is why this helper returns void.
  ASSERT_EQ(::mkdir("daten", 0755), 0);
  const Bytes konto1 = bookingFile({
      {3, "", "GIRO", "100.00", 0, 114.5, 1},
      {1, "02.01.26", "Lohn", "", 1, 20, 1},
      {2, "03.01.26", "Markt", "", 2, -5.5, 1},
      {3, "01.02.27", "Erbe", "", 1, 1000, 0},
  });
  writeFileBytes("daten/konto1.dat", konto1);
  writeFileBytes("daten/konto1.bak", konto1);
  // The plan starts from the account's balance: 114.50 as its opening text, and 114.50 - 50 =
  // 64.50 as its own balance value.
  const Bytes vorl1 = bookingFile({{1, "", "GIRO", "   114.50", 0, 64.5, 1}, {1, "01.03.26", "Miete", "", 2, -50, 1}});
  writeFileBytes("daten/vorl1.dat", vorl1);
  writeFileBytes("daten/vorl1.bak", vorl1);
  writeFileBytes("daten/ablage1.dat", bookingFile({{0, "", "", "", 0, 0, 1}}));
  writeFileBytes("daten/konto2.dat", bookingFile({{0, "", "KASSE", "-12.50", 0, -12.5, 1}}));
  writeFileBytes("daten/vorl2.dat", bookingFile({{0, "", "KASSE", "-12.50", 0, 0, 1}}));
  writeFileBytes("daten/ablage2.dat", bookingFile({{0, "", "", "", 0, 0, 1}}));
}

// Every entry below the current directory with its bytes (directories as empty).
std::map<std::string, Bytes> snapshot() {
  // The map is keyed by name, so comparing two snapshots shows a file that was created or removed
  // as well as one whose bytes changed.
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    const std::string name = entry.path().string();
    files[name] = entry.is_regular_file() ? fileBytes(name) : Bytes{};
  }
  return files;
}

// Comparing the finished lines tests the wording and the order of the findings along with the
// rules.
std::vector<std::string> lines(const std::vector<Finding>& findings) {
  std::vector<std::string> result;
  for (const Finding& finding : findings) result.push_back(findingLine(finding));
  return result;
}

// Overwrites bytes in place from the given offset. The checked access throws past the end, so a
// patch cannot lengthen a file. Two-byte numbers are given low byte first: {5, 0} is 5 and {0xFF,
// 0xFF} is -1.
void patch(const std::string& name, size_t at, std::initializer_list<uint8_t> bytes) {
  Bytes content = fileBytes(name);
  for (uint8_t byte : bytes) content.at(at++) = byte;
  writeFileBytes(name, content);
}

// Cuts the file, or lengthens it with filler bytes: konto2.dat grows from 81 to 100 bytes and so
// ends in 19 bytes of an incomplete record.
void resize(const std::string& name, size_t size) {
  Bytes content = fileBytes(name);
  content.resize(size, 0x55);
  writeFileBytes(name, content);
}

void setAmount(const std::string& name, int k, double amount) {
  Real6 real{};
  ASSERT_TRUE(encodeReal6(amount, real));
  Bytes content = fileBytes(name);
  // The six bytes of the amount start at offset 74 of a record, behind k records of 81 bytes.
  // std::copy checks no bounds, so record k must exist.
  std::copy(real.begin(), real.end(), content.begin() + k * 81 + 74);
  writeFileBytes(name, content);
}

// The patches below rely on these offsets in a booking record: number 0, date length 2, payee
// length 14, memo length 43, frequency 72, amount 74, posted flag 80. Each text starts in the byte
// after its length.
constexpr size_t R = BookingRecordSize;

// The date text of record k, as a counted string.
void setDate(const std::string& name, int k, const std::string& date) {
  Bytes content = fileBytes(name);
  // Characters behind the new length stay in the file, so an empty date changes nothing but this
  // byte. A date may have up to 11 characters; a longer one would run into the payee's length byte
  // at offset 14.
  content.at(static_cast<size_t>(k) * R + 2) = static_cast<uint8_t>(date.size());
  std::copy(date.begin(), date.end(), content.begin() + static_cast<long>(k * R + 3));
  writeFileBytes(name, content);
}

}  // namespace

// Each case starts from a fresh installation, applies its damage and lists the expected findings
// in full and in order. A rule that reports too much therefore fails as surely as one that stays
// silent. Lines that begin with "Hinweis:" are notes, the others are errors.
TEST(DataCheck, EachBrokenRuleIsNamedAndNothingChanges) {
  struct Case {
    const char* what;
    std::function<void(const std::string& base)> damage;
    std::vector<std::string> expected;
  } cases[] = {
      {"a whole installation", [](const std::string&) {}, {}},
      {"an account file not a whole number of records",
       [](const std::string&) { resize("daten/konto2.dat", 100); },
       {"daten/konto2.dat: die Länge von 100 Bytes ist keine ganze Zahl von Einträgen zu 81 Bytes"}},
      {"a header counting more bookings than there are",
       [](const std::string&) { patch("daten/konto1.dat", 0, {5, 0}); },
       {"daten/konto1.dat, Eintrag 0: der Kopfeintrag nennt 5 Buchungen, die Datei enthält 3"}},
      {"a header counting fewer (the rest are no bookings, the balance of the two holds)",
       [](const std::string&) { patch("daten/konto1.dat", 0, {2, 0}); },
       {"daten/konto1.dat, Eintrag 0: der Kopfeintrag nennt 2 Buchungen, die Datei enthält 3"}},
      {"a negative count", [](const std::string&) { patch("daten/vorl2.dat", 0, {0xFF, 0xFF}); },
       {"daten/vorl2.dat, Eintrag 0: der Kopfeintrag nennt -1 Buchungen, die Datei enthält 0"}},
      {"a booking number off its position", [](const std::string&) { patch("daten/konto1.dat", 2 * R, {7, 0}); },
       {"daten/konto1.dat, Eintrag 2: die Nummer 7 weicht von der Stelle 2 ab"}},
      {"a balance value off the bookings is a note", [](const std::string&) { setAmount("daten/konto1.dat", 0, 115.5); },
       {"Hinweis: daten/konto1.dat, Eintrag 0: der Saldo 115,50 im Kopfeintrag weicht von 114,50 ab, dem "
        "Anfangssaldo mit den gebuchten Beträgen, mit dem Talvero rechnet; die nächste Änderung schreibt ihn neu"}},
      {"a balance value off by less than half a cent",
       [](const std::string&) { setAmount("daten/konto1.dat", 0, 114.504); }, {}},
      {"a booking not yet posted made posted", [](const std::string&) { patch("daten/konto1.dat", 3 * R + 80, {1}); },
       {"Hinweis: daten/konto1.dat, Eintrag 0: der Saldo 114,50 im Kopfeintrag weicht von 1.114,50 ab, dem "
        "Anfangssaldo mit den gebuchten Beträgen, mit dem Talvero rechnet; die nächste Änderung schreibt ihn neu"}},
      {"an opening-balance text off the balance value of a new account",
       [](const std::string&) { patch("daten/konto2.dat", 43, {6, '-', '1', '2', '.', '4', '0'}); },
       {"Hinweis: daten/konto2.dat, Eintrag 0: der Saldo -12,50 im Kopfeintrag weicht von -12,40 ab, dem "
        "Anfangssaldo mit den gebuchten Beträgen, mit dem Talvero rechnet; die nächste Änderung schreibt ihn neu"}},
      {"a plan's header amount is the plan's own", [](const std::string&) { setAmount("daten/vorl1.dat", 0, 4711); },
       {}},
      {"an archive's header amount is the closing's own",
       [](const std::string&) { setAmount("daten/ablage2.dat", 0, -3); }, {}},
      {"length bytes above their fields",
       [](const std::string&) {
         // 250 lies far past the payee's 28 characters; the two patches after it use 12 and 29,
         // one above their limits of 11 and 28, to test the boundary itself.
         patch("daten/konto1.dat", R + 14, {250});
         // The length is the one finding expected for this field; the date text behind it must not
         // be reported a second time.
         patch("daten/vorl1.dat", R + 2, {12});
         patch("daten/ablage2.dat", 14, {29});
       },
       {"daten/konto1.dat, Eintrag 1: das Längenbyte 250 des Felds Empfänger ist größer als dessen 28 Zeichen",
        "daten/vorl1.dat, Eintrag 1: das Längenbyte 12 des Felds Datum ist größer als dessen 11 Zeichen",
        "daten/ablage2.dat, Eintrag 0: das Längenbyte 29 des Felds Kontoname ist größer als dessen 28 Zeichen"}},
      {"frequencies outside 0..5",
       [](const std::string&) {
         // 6 is the first value above the range, and the two 0xFF bytes of the next patch are -1
         // as a signed 16-bit number. That patch hits record 0, so headers are held to the range
         // too.
         patch("daten/vorl1.dat", R + 72, {6, 0});
         patch("daten/ablage1.dat", 72, {0xFF, 0xFF});
       },
       {"daten/vorl1.dat, Eintrag 1: die Häufigkeit 6 liegt nicht zwischen 0 und 5",
        "daten/ablage1.dat, Eintrag 0: die Häufigkeit -1 liegt nicht zwischen 0 und 5"}},
      {"days past their month's end are dates like any other",
       [](const std::string&) {
         setDate("daten/konto1.dat", 1, "31.2.26");
         // Ten characters with a four-digit year still fit the field. The day is not compared with
         // the length of its month, so 31 passes for November as it does for February.
         setDate("daten/vorl1.dat", 1, "31.11.2026");
       },
       {}},
      {"dates that name no day and month",
       [](const std::string&) {
         // The five dates fail in different ways: month 13, day 0, no text, both numbers too high,
         // and no digits. The last one sits in a backup, which is held to the same rule as the
         // account file.
         setDate("daten/konto1.dat", 1, "1.13.26");
         setDate("daten/konto1.dat", 2, "0.5.26");
         setDate("daten/konto1.dat", 3, "");
         setDate("daten/vorl1.dat", 1, "99.99.99");
         setDate("daten/konto1.bak", 2, "AB.CD.EF");
       },
       {"daten/konto1.dat, Eintrag 1: das Datum \"1.13.26\" nennt keinen Tag und Monat",
        "daten/konto1.dat, Eintrag 2: das Datum \"0.5.26\" nennt keinen Tag und Monat",
        "daten/konto1.dat, Eintrag 3: das Datum \"\" nennt keinen Tag und Monat",
        "daten/vorl1.dat, Eintrag 1: das Datum \"99.99.99\" nennt keinen Tag und Monat",
        "daten/konto1.bak, Eintrag 2: das Datum \"AB.CD.EF\" nennt keinen Tag und Monat"}},
      {"temporary files a cut-short change left behind are a note",
       [](const std::string&) {
         // What a temporary file holds makes no difference: this one has a single byte, the next
         // is empty, and both give the note.
         writeFileBytes("tv.ini~", {1});
         writeFileBytes("daten/konto1.dat~", {});
       },
       {"Hinweis: tv.ini~: eine Zwischendatei, die eine abgebrochene Änderung hinterlassen hat; Talvero braucht sie "
        "nicht, sie kann gelöscht werden",
        "Hinweis: daten/konto1.dat~: eine Zwischendatei, die eine abgebrochene Änderung hinterlassen hat; Talvero "
        "braucht sie nicht, sie kann gelöscht werden"}},
      {"an empty archive", [](const std::string&) { resize("daten/ablage2.dat", 0); },
       {"daten/ablage2.dat: die Datei enthält keinen Kopfeintrag"}},
      {"a damaged backup", [](const std::string&) { resize("daten/konto1.bak", 4 * R - 1); },
       {"daten/konto1.bak: die Länge von 323 Bytes ist keine ganze Zahl von Einträgen zu 81 Bytes",
        "daten/konto1.bak, Eintrag 0: der Kopfeintrag nennt 3 Buchungen, die Datei enthält 2"}},
      {"an account file missing below a higher one",
       [](const std::string&) { std::filesystem::remove("daten/konto1.dat"); },
       {"tv.ini, Eintrag 1: die Kontenzahl ist 2, das Programm zählt 0",
        "daten/konto1.dat: fehlt, obwohl es konto2.dat gibt (Konten hinter einer Lücke sieht das Programm nicht)"}},
      {"a wide gap is one finding",
       [](const std::string&) {
         // Plan and archive move along with the account file, so account 9 is complete and the gap
         // from 2 to 8 is what remains to report. Counting starts at 1 and stops at the first
         // missing number, hence the count of 1.
         std::filesystem::rename("daten/konto2.dat", "daten/konto9.dat");
         std::filesystem::rename("daten/vorl2.dat", "daten/vorl9.dat");
         std::filesystem::rename("daten/ablage2.dat", "daten/ablage9.dat");
       },
       {"tv.ini, Eintrag 1: die Kontenzahl ist 2, das Programm zählt 1",
        "daten/konto2.dat: fehlt wie alle bis konto8.dat, obwohl es konto9.dat gibt (Konten hinter einer Lücke "
        "sieht das Programm nicht)"}},
      {"an account's plan and archive missing",
       [](const std::string&) {
         // One file is taken from each account, so each finding has to name the account file it
         // belongs to.
         std::filesystem::remove("daten/ablage1.dat");
         std::filesystem::remove("daten/vorl2.dat");
       },
       {"daten/ablage1.dat: fehlt (zu konto1.dat)", "daten/vorl2.dat: fehlt (zu konto2.dat)"}},
      {"journals left behind",
       [](const std::string&) {
         // A journal line is a letter and its file names, separated by tabs and ended by a
         // newline. These two lines name files of the books, and the journal in daten is empty;
         // both journals are reported as unfinished changes that the next start completes.
         const std::string steps = "R\ttv.ini~\ttv.ini\nU\tbilanz.txt\n";
         writeFileBytes("talvero.jnl", std::vector<uint8_t>(steps.begin(), steps.end()));
         writeFileBytes("daten/talvero.jnl", {});
         writeFileBytes("daten/konto1.dat~", {});  // the journal's to rename: no note
       },
       {"talvero.jnl: eine unterbrochene Änderung mehrerer Dateien ist nicht abgeschlossen; Talvero schließt sie "
        "beim nächsten Start ab",
        "daten/talvero.jnl: eine unterbrochene Änderung mehrerer Dateien ist nicht abgeschlossen; Talvero schließt "
        "sie beim nächsten Start ab"}},
      {"journals that name what the start refuses",
       [](const std::string&) {
         const std::string foreign = "R\tkonto1.dat~\tkonto1.dat\nU\t/home/anna/.bashrc\n";
         writeFileBytes("daten/talvero.jnl", std::vector<uint8_t>(foreign.begin(), foreign.end()));
         // A lone letter without a newline stands for a journal cut off in the middle of its first
         // line.
         writeFileBytes("talvero.jnl", {'R'});
       },
       {"talvero.jnl: das Journal einer unterbrochenen Änderung ist beschädigt: Zeile 1 endet ohne Zeilenende; "
        "Talvero schließt es nicht ab und startet nicht, solange es da ist",
        "daten/talvero.jnl: das Journal einer unterbrochenen Änderung ist beschädigt: Zeile 2 nennt "
        "\"/home/anna/.bashrc\", keine Datei der Bücher; Talvero schließt es nicht ab und startet nicht, solange "
        "es da ist"}},
      {"an account count off the accounts", [](const std::string&) { patch("tv.ini", 518 + 4, {3, 0}); },
       {"tv.ini, Eintrag 1: die Kontenzahl ist 3, das Programm zählt 2"}},
      {"a short settings file", [](const std::string&) { resize("tv.ini", 4 * 518 + 10); },
       {"tv.ini: die Länge von 2082 Bytes ist keine ganze Zahl von Einträgen zu 518 Bytes",
        "tv.ini: die Datei enthält 4 statt mindestens 5 Einträgen"}},
      {"a settings file naming another directory",
       [](const std::string&) { patch("tv.ini", 3 * 518 + 6, {4, '/', 'a', '\n', '/'}); },
       {"tv.ini, Eintrag 3: nennt /a\\x0A/ als Installationsverzeichnis statt {base}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeInstallation(dir.path);
    c.damage(dir.path);
    // Taken after the damage and before the check, so that the comparison at the end shows just
    // what the check itself changed.
    const auto before = snapshot();
    std::vector<std::string> expected = c.expected;
    // The installation's path is known only once the scratch directory exists, so the table holds
    // a placeholder that is filled in here.
    for (std::string& line : expected)
      if (const size_t at = line.find("{base}"); at != std::string::npos) line.replace(at, 6, dir.path);
    EXPECT_EQ(lines(checkInstallation(dir.path)), expected);
    EXPECT_EQ(snapshot(), before);
  }
}

// The code tells the failures apart: 2 for a missing file, 3 for a missing directory, 5 for a
// directory where a file is expected, and 100 for a read that fails. Unlike broken rules, these
// end the check with an exception instead of a finding.
TEST(DataCheck, WhatCannotBeReadIsAFileError) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string dir;  // below the scratch directory
    int code;
    std::string fileName;
  } cases[] = {
      {"no such directory", [] {}, "fehlt", 3, "fehlt/"},
      {"no tv.ini", [] { std::filesystem::remove("tv.ini"); }, "", 2, "tv.ini"},
      {"no data directory", [] { std::filesystem::remove_all("daten"); }, "", 3, "daten/"},
      {"an account file that is a directory",
       [] {
         // The file has to go first, since a directory cannot be created under a name that is
         // still taken.
         std::filesystem::remove("daten/konto2.dat");
         std::filesystem::create_directory("daten/konto2.dat");
       },
       "", 5, "daten/konto2.dat"},
      {"a read that fails",
       [] {
         // The replaced call makes each read that goes through it fail with EIO, whichever file is
         // open. The error names tv.ini because that is where the check first reads.
         osCalls.pread = [](int, void*, size_t, off_t) -> ssize_t {
           errno = EIO;
           return -1;
         };
       },
       "", 100, "tv.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeInstallation(dir.path);
    c.prepare();
    try {
      // The scratch path ends in a slash, so names are appended to it directly. The directory
      // "fehlt" is passed without one, and the error is expected to name it as "fehlt/".
      checkInstallation(dir.path + c.dir);
      // Reached when the check returns normally. ADD_FAILURE records the failure without throwing,
      // so the handler below is not entered.
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code, c.code);
      EXPECT_EQ(error.fileName, dir.path + c.fileName);
    }
  }
}
