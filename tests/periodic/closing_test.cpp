// The account closing from the main menu: two of three accounts marked and closed up to the
// proposed month, checked on disk (records, header counts, balance values, archive), the
// deletion question with its full year, and the month arithmetic across the century.
#include "periodic/closing.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/mainmenu.hpp"
#include "store/accountfiles.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

struct Booking {
  std::string date;
  int frequency;
  double amount;
  int posted;
};

// A booking file written record by record: header count, name, opening text, amount.
void writeBookings(const std::string& name, const std::string& payee, const std::string& opening, double amount,
                   const std::vector<Booking>& bookings) {
  BookingFile file = createBookingFile(name);
  writeRecord(file, 0, BookingRecord{static_cast<int16_t>(bookings.size()), "", payee, opening, 0, amount, 1});
  int k = 0;
  for (const Booking& b : bookings) {
    ++k;
    writeRecord(file, k,
                BookingRecord{static_cast<int16_t>(k), b.date, std::string("B").append(std::to_string(k)), "",
                              static_cast<int16_t>(b.frequency), b.amount, static_cast<uint8_t>(b.posted)});
  }
  closeFile(file);
}

// Three accounts as old books hold them; "today" in the tests is 15.01.2000 or 23.12.2026.
struct Books {
  ScratchDir dir;
  std::string root;
  Books() {
    root = dir.path.substr(0, dir.path.size() - 1);
    installInto(root);
    InstallPath = dir.path;
    enterDataDirectory();
    // 100 + 50 + 12 - 20 - 30 - 5 = 107; the 40 of 20.09.99 is not posted.
    writeBookings("konto1.dat", "GIRO", "100.00", 107,
                  {{"01.08.98", Yearly, 50, 1},
                   {"01.07.99", Quarterly, 12, 1},
                   {"10.09.99", Monthly, -20, 1},
                   {"15.09.99", Once, -30, 1},
                   {"20.09.99", Once, 40, 0},
                   {"01.10.99", Once, -5, 1}});
    writeBookings("ablage1.dat", "", "", 16, {{"01.06.94", Once, 7, 1}, {"03.03.95", Once, 9, 1}});
    writeBookings("konto2.dat", "SPAR", ".00", 210, {{"31.12.98", Once, 200, 1}, {"05.01.00", Once, 10, 1}});
    writeBookings("ablage2.dat", "", "", 3, {{"01.01.95", Once, 3, 1}});
    writeBookings("konto3.dat", "BAR", "5.00", 6, {{"01.01.98", Once, 1, 1}});
    writeBookings("ablage3.dat", "", "", 0, {{"01.01.90", Once, 4, 1}});
    for (int n = 1; n <= 3; ++n) writeBookings(accountFileName(FileKind::Vorl, n, ".dat"), "", "", 0, {});
    writeSettingsInt3(dir.path + "tv.ini", 1, 3);
  }
};

struct OnDisk {
  int count;
  std::string opening;
  double amount;
  std::string dates;  // "date:amount:posted" of every record, in file order
};

// A booking file as it is on disk, with the numbering and the count checked on the way.
OnDisk onDisk(const std::string& name) {
  const std::vector<uint8_t> bytes = fileBytes(name);
  EXPECT_EQ(bytes.size() % BookingRecordSize, 0u) << name;
  const int records = static_cast<int>(bytes.size() / BookingRecordSize);
  BookingFile file = openBookingFile(name);
  const BookingRecord header = readRecord(file, 0);
  EXPECT_EQ(header.number, records - 1) << name << " header count";
  OnDisk seen{header.number, header.memo, header.amount, ""};
  for (int k = 1; k < records; ++k) {
    const BookingRecord b = readRecord(file, k);
    EXPECT_EQ(b.number, k) << name << " number of record " << k;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", b.amount);
    seen.dates += (seen.dates.empty() ? "" : " ") + b.date + ":" + amount + ":" + std::to_string(b.posted);
  }
  closeFile(file);
  return seen;
}

void expectFile(const std::string& name, const OnDisk& expected) {
  SCOPED_TRACE(name);
  const OnDisk seen = onDisk(name);
  EXPECT_EQ(seen.count, expected.count);
  EXPECT_EQ(seen.opening, expected.opening);
  EXPECT_NEAR(seen.amount, expected.amount, 1e-9);
  EXPECT_EQ(seen.dates, expected.dates);
}

// "Abschluß"; rows 1, 3, 2 and 3 again leave accounts 1 and 2 marked; "   Starten   ".
Script closeOneAndTwo() {
  Script s;
  s.step = 400;
  s.click(260, 225);
  for (int n : {1, 3, 2, 3}) s.click(150, 110 + 12 * n);
  s.click(360, 135);
  return s;
}

void run() {
  try {
    runMainMenu();
  } catch (const ScriptEnded&) {
  }
}

std::string questionText() { return textAt(142, 168, 39); }

}  // namespace

TEST(Closing, MovesExpiredBookingsOfTheMarkedAccounts) {
  Books books;
  const std::vector<uint8_t> third = fileBytes("konto3.dat");
  const std::vector<uint8_t> thirdArchive = fileBytes("ablage3.dat");
  // January 2000 proposes October 1999. Enter takes it; Ja deletes account 1's 1994 record;
  // Escape answers Nein for account 2.
  Script s = closeOneAndTwo();
  s.key(13).key(13).key(27).wait(1000);
  {
    HeadlessRun headless(s, true, CalendarDate{15, 1, 2000});
    run();
  }

  // Period ends before 199910 move: yearly 01.08.98 (199908), once 15.09.99 and the unposted
  // 20.09.99; the quarterly 01.07.99 and monthly 10.09.99 end in 199910 and stay.
  expectFile("konto1.dat", {3, "     120.00", 107, "01.07.99:12:1 10.09.99:-20:1 01.10.99:-5:1"});
  expectFile("ablage1.dat", {4, "", 29, "03.03.95:9:1 01.08.98:50:1 15.09.99:-30:1 20.09.99:40:0"});
  expectFile("konto2.dat", {1, "     200.00", 210, "05.01.00:10:1"});
  expectFile("ablage2.dat", {2, "", 203, "01.01.95:3:1 31.12.98:200:1"});
  EXPECT_EQ(fileBytes("konto3.dat"), third) << "not marked";
  EXPECT_EQ(fileBytes("ablage3.dat"), thirdArchive) << "not marked";
  EXPECT_EQ(dataCheckLines(books.root), std::vector<std::string>{});
}

TEST(Closing, AsksWithTheFullYearBeforeChangingAnything) {
  struct Case {
    const char* name;
    CalendarDate today;
    std::string question;  // empty: asked for none of the two accounts, and the closing is done
  };
  const Case cases[] = {
      {"January 2000: limit 199910, cutoff 1995", {15, 1, 2000}, "Sollen Daten vor 1995 gel\x94scht werden ?"},
      {"December 2026: limit 202609, cutoff 2022", {23, 12, 2026}, "Sollen Daten vor 2022 gel\x94scht werden ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    const std::vector<uint8_t> account = fileBytes("konto1.dat");
    const std::vector<uint8_t> archive = fileBytes("ablage1.dat");
    Script s = closeOneAndTwo();
    s.key(13).wait(1000);  // the month; the script ends at account 1's question
    HeadlessRun headless(s, true, c.today);
    run();
    EXPECT_EQ(questionText(), c.question);
    // At the question nothing of account 1 has reached the disk.
    EXPECT_EQ(fileBytes("konto1.dat"), account);
    EXPECT_EQ(fileBytes("ablage1.dat"), archive);
  }
}

// "Sollen Daten vor 1995 gelöscht werden ?" (Ja | Nein) answered by keys, alike with a mouse
// and without: J and Enter on the highlighted Ja delete account 1's archived 1994 booking;
// N, Escape and Enter after moving to Nein keep it. The closing itself is done either way.
TEST(Closing, TheDeletionQuestionByKeys) {
  constexpr int left = 75, right = 77;
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    bool deleted;
  } cases[] = {
      {"j", [](Script& s) { s.key('j'); }, true},
      {"J", [](Script& s) { s.key('J'); }, true},
      {"n", [](Script& s) { s.key('n'); }, false},
      {"N", [](Script& s) { s.key('N'); }, false},
      {"Escape", [](Script& s) { s.key(27); }, false},
      {"Enter on Ja", [](Script& s) { s.key(13); }, true},
      {"Right, Enter", [](Script& s) { s.extended(right).key(13); }, false},
      {"Tab, Enter", [](Script& s) { s.key(9).key(13); }, false},
      {"Right, Left, Enter", [](Script& s) { s.extended(right).extended(left).key(13); }, true},
  };
  for (bool mouse : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mouse ? ", with a mouse" : ", without"));
      Books books;
      // "Abschluß", the space marks account 1, Enter starts, Enter takes October 1999.
      Script s;
      s.step = 400;
      s.key('3').key(' ').key(13).key(13);
      c.answer(s);
      s.wait(1000);
      {
        HeadlessRun headless(s, mouse, CalendarDate{15, 1, 2000});
        run();
      }
      EXPECT_EQ(textAt(244, 115, 7), "Talvero");  // back in the main menu: the closing is done
      expectFile("konto1.dat", {3, "     120.00", 107, "01.07.99:12:1 10.09.99:-20:1 01.10.99:-5:1"});
      const std::string kept = c.deleted ? "" : "01.06.94:7:1 ";
      expectFile("ablage1.dat", {c.deleted ? 4 : 5, "", c.deleted ? 29.0 : 36.0,
                                 kept + "03.03.95:9:1 01.08.98:50:1 15.09.99:-30:1 20.09.99:40:0"});
      EXPECT_EQ(dataCheckLines(books.root), std::vector<std::string>{});
    }
  }
}

TEST(Closing, MonthArithmetic) {
  struct Case {
    CalendarDate today;
    std::string answer;
    int proposed;
    int limit;
  };
  const Case cases[] = {
      {{10, 4, 1995}, " 1", 1, 199501},   // April proposes January of the same year
      {{10, 1, 1995}, "2 ", 10, 199402},  // January to March: the previous year
      {{10, 4, 1995}, "7 ", 1, 199407},   // after the current month: a year back
      {{10, 4, 1995}, "  ", 1, 199500},   // nothing typed: month 0
      {{10, 4, 1995}, "45", 1, 199445},   // above 12 lies after every month of its year
      {{15, 1, 2000}, "10", 10, 199910},  // the century: October 1999
      {{15, 3, 2000}, "12", 12, 199912},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(proposedMonth(c.today), c.proposed);
    EXPECT_EQ(closingLimit(c.answer, c.today), c.limit);
  }
  struct End {
    const char* date;
    int frequency;
    int end;
  };
  const End ends[] = {{"15.02.95", Once, 199502},      {"10.02.95", Monthly, 199503}, {"01.12.94", Quarterly, 199503},
                      {"01.02.94", Yearly, 199502},    {"01.08.99", HalfYearly, 200002},
                      {"01.12.99", Monthly, 200001},   {"01.01.00", 9, 200001}};
  for (const End& e : ends) EXPECT_EQ(periodEnd(e.date, e.frequency), e.end) << e.date;
}

TEST(Closing, WithoutAccountsSaysSo) {
  ScratchDir dir;
  installInto(dir.path.substr(0, dir.path.size() - 1));
  InstallPath = dir.path;
  enterDataDirectory();
  Script s;
  s.step = 400;
  s.click(260, 225);
  HeadlessRun headless(s);
  run();
  EXPECT_EQ(textAt(222, 178, 24), "Keine Konten vorhanden !");
}
