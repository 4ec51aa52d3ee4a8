// A booking file holds at most 32767 bookings, as many as its header's count can say: every
// path that adds one to a full file says so in a box and changes no file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/mainmenu.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

constexpr int down = 80;

std::vector<BookingRecord> fullOf(const std::string& date, int frequency = 1) {
  return std::vector<BookingRecord>(32767, bookingOf(date, "B", 1, frequency));
}

// The plan's header as the planning view writes it: the account's balance as its text, and
// that plus the planned amounts as its value.
void planHeader(const std::string& memo, double amount) {
  BookingFile file = openBookingFile("vorl1.dat");
  BookingRecord header = readRecord(file, 0);
  header.memo = memo;
  header.amount = amount;
  writeRecord(file, 0, header);
  closeFile(file);
}

// GIRO and SPAR; `setUp` then writes the files that are full or that hold what is offered.
struct Books : LaunchedInstallation {
  Books() : LaunchedInstallation({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}}) {}
};

int rowY(int r) { return 40 * r + 55; }

// "Überweisung" from the open account to account `target`, 5 today, "OK".
Script& transfer(Script& s, int target) {
  s.click(190, 445).key(13);
  for (int i = 1; i < target; ++i) s.extended(down);
  return s.key(13).type("x").key(13).key(13).key(13).type("5").click(255, 275);
}

Script openAccount(int n) {
  Script s;
  s.step = 400;
  s.click(260, 157).click(200, 110 + 12 * n).click(360, 135);
  return s;
}

void runMenu(const Script& s) {
  markAdjustedToday(InstallPath + "tv.ini");
  HeadlessRun run(s);
  runMainMenuUntilScriptEnds();
}

// tv started on books last adjusted long ago; "Ja" to "Konten anpassen", then `then`.
void runStartUp(const Script& then) {
  Script s;
  s.step = 400;
  s.at(3000).key(13);
  for (ScriptedEvent event : then.events) {
    event.at += s.t;
    s.events.push_back(event);
  }
  s.at(s.t + (then.events.empty() ? 0 : then.t) + 2000);
  changeDirectory(InstallPath);
  {
    HeadlessRun run(s);
    runTalveroUntilScriptEnds();
  }
  changeDirectory(InstallPath);
  enterDataDirectory();
}

// "Abschluß" of GIRO up to the proposed month, September: bookings of 1.1.26 go to the archive.
Script closeGiro() {
  Script s;
  s.step = 400;
  s.click(260, 225).click(150, 122).click(360, 135).key(13).wait(1000);
  return s;
}

std::string boxPrompt() { return textAt(222, 198, 25); }

// A file's bytes in one read (a full file is 2.6 MB).
std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const char* const DataFiles[] = {"konto1.dat", "vorl1.dat", "ablage1.dat", "konto2.dat", "vorl2.dat", "ablage2.dat"};

}  // namespace

TEST(BookingLimit, AFullFileTakesNoMoreBookings) {
  const std::vector<BookingRecord> one = {bookingOf("1.12.26", "EINS", -20)};
    struct Case {
    const char* name;
    std::function<void()> setUp;
    bool startUp;
    std::function<void(Script&)> keys;  // after the account is open (main-menu cases)
    int account;
  } cases[] = {
      {"Neue Buchung", [] { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true); }, false,
       [](Script& s) { s.click(70, 445); }, 1},
      {"Neue Buchung in the plan",
       [] {
         writeBookingFile("vorl1.dat", "GIRO", "", 0, fullOf("1.1.27"), false);
         planHeader("       100.00", 32867);
       },
       false, [](Script& s) { s.click(310, 445).click(70, 445); }, 1},
      {"Saldoangleich", [] { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true); }, false,
       [](Script& s) { s.click(500, 372); }, 1},
      {"transfer from a full account",
       [] { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true); }, false,
       [](Script& s) { transfer(s, 2); }, 1},
      {"transfer into a full account",
       [] { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true); }, false,
       [](Script& s) { transfer(s, 1); }, 2},
      {"transfer within an account with room for one of its two bookings",
       [] {
         writeBookingFile("konto1.dat", "GIRO", "100.00", 100,
                          std::vector<BookingRecord>(32766, bookingOf("1.1.26", "B", 1)), true);
       },
       false, [](Script& s) { transfer(s, 1); }, 1},
      {"a booking moved into a full plan",
       [one] {
         writeBookingFile("konto1.dat", "GIRO", "100.00", 100, one, true);
         writeBookingFile("vorl1.dat", "GIRO", "80.00", 0, fullOf("1.1.27"), false);
       },
       false, [](Script& s) { s.click(300, rowY(1)).click(310, 445); }, 1},
      {"a planned booking taken over into a full account",
       [] {
         writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true);
         writeBookingFile("vorl1.dat", "GIRO", "", 0, {bookingOf("1.1.27", "PLAN", 7)}, false);
         planHeader("     32867.00", 32874);
       },
       false, [](Script& s) { s.click(310, 445).click(300, rowY(1)).click(310, 445); }, 1},
      {"the adjustment's due plan into a full account",
       [] {
         writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.1.26"), true);
         writeBookingFile("vorl1.dat", "GIRO", "", 0, {bookingOf("20.12.26", "PLAN", 7)}, false);
         planHeader("   32867.00", 32874);
       },
       true, nullptr, 1},
      {"the adjustment's next occurrence into a full account",
       [] { writeBookingFile("konto1.dat", "GIRO", "100.00", 100, fullOf("1.11.26", 2), true); }, true, nullptr, 1},
      {"the closing into a full archive",
       [] {
         writeBookingFile("konto1.dat", "GIRO", "     100.00", 100, {bookingOf("1.1.26", "ALT", 5)}, true);
         writeBookingFile("ablage1.dat", "", "", 0, fullOf("1.1.25"), false);
       },
       false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    c.setUp();
    std::map<std::string, std::string> before;
    for (const char* name : DataFiles) before[name] = contents(name);
    try {
      if (c.startUp) {
        runStartUp(Script{});
      } else if (c.account == 0) {
        runMenu(closeGiro());
      } else {
        Script s = openAccount(c.account);
        c.keys(s);
        runMenu(s.wait(1000));
      }
    } catch (const FileError& error) {
      ADD_FAILURE() << "ended by the run-time error " << error.code;
      discardChanges();
      changeDirectory(InstallPath);
      enterDataDirectory();
    }
    EXPECT_EQ(boxPrompt(), "Maximal 32767 Buchungen !");
    for (const char* name : DataFiles) EXPECT_TRUE(contents(name) == before[name]) << name << " changed";
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}

// The adjustment and the closing add what fits: each booking wholly moved or not at all, the
// box once, and the rest left where it was.
TEST(BookingLimit, TheAdjustmentAndTheClosingStopWhereTheFileIsFull) {
  {
    SCOPED_TRACE("two due plans, room for one");
    Books books;
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100, std::vector<BookingRecord>(32766, bookingOf("1.1.26", "B", 1)),
                     true);
    writeBookingFile("vorl1.dat", "GIRO", "", 0, {bookingOf("20.12.26", "EINS", 7), bookingOf("21.12.26", "ZWEI", 9)},
                     false);
    planHeader("   32866.00", 32882);
    Script ja;
    ja.step = 400;
    ja.click(245, 350);
    runStartUp(ja);
    EXPECT_EQ(boxPrompt(), "Maximal 32767 Buchungen !");
    EXPECT_EQ(headerOf("konto1.dat").number, 32767);
    const BookingRecord plan = headerOf("vorl1.dat");
    EXPECT_EQ(plan.number, 1);
    EXPECT_EQ(plan.memo, "   32873.00");
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("two bookings due for the archive, room for one");
    Books books;
    writeBookingFile("konto1.dat", "GIRO", "     100.00", 100, {bookingOf("1.1.26", "ALT", 5), bookingOf("2.1.26", "ALT", 6)},
                     true);
    writeBookingFile("ablage1.dat", "", "", 0, std::vector<BookingRecord>(32766, bookingOf("1.1.25", "B", 1)), false);
    runMenu(closeGiro());
    EXPECT_EQ(boxPrompt(), "Maximal 32767 Buchungen !");
    const BookingRecord account = headerOf("konto1.dat");
    EXPECT_EQ(account.number, 1);
    EXPECT_EQ(account.memo, "     105.00");
    EXPECT_EQ(headerOf("ablage1.dat").number, 32767);
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}
