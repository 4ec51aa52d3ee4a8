// Amounts typed into every screen that takes one are stored rounded to the cent, as they are
// shown: a fraction of a cent would stay in the books and move a balance by a cent later.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "shell/mainmenu.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"

namespace {

constexpr int del = 83;
constexpr int down = 80;

// GIRO (100.00) and SPAR (0.00); GIRO also holds BAU, -50 on 20.12.26, due and not posted,
// which the start-up adjustment offers.
struct Books : LaunchedInstallation {
  Books() : LaunchedInstallation({{"GIRO", "100.00", 100}, {"SPAR", "0.00", 0}}) {
    writeBookingFile("konto1.dat", "GIRO", "100.00", 100, {bookingOf("20.12.26", "BAU", -50, 1, 0)}, true);
  }
};

// A new booking through the open form, ended on its amount; "-" types "Auszahlung".
Script& enter(Script& s, const std::string& date, const std::string& amount) {
  s.extended(del).type(date).key(13).type("x").key(13).key(13).key(13);
  if (amount[0] == '-') return s.key(13).type(amount.substr(1)).key(13);
  return s.type(amount).key(13);
}

// "Überweisung" of `amount` from GIRO to SPAR, today, "OK" clicked while the amount field is
// still open, its text as typed.
Script& transfer(Script& s, const std::string& amount) {
  return s.click(190, 445).key(13).extended(down).key(13).type("x").key(13).key(13).key(13).type(amount)
      .click(255, 275);
}

void runMenu(const Script& s) {
  HeadlessRun run(s);
  runMainMenuUntilScriptEnds();
}

// tv started: "Ja" to "Konten anpassen", then `dialog` in the due-booking dialog of BAU.
void runStartUp(Script s) {
  s.at(s.t + 2000);
  changeDirectory(InstallPath);
  {
    HeadlessRun run(s);
    runTalveroUntilScriptEnds();
  }
  changeDirectory(InstallPath);
  enterDataDirectory();
}

struct Stored {
  std::string memo;
  std::vector<double> amounts;  // the header's balance value, then each booking's amount
};

Stored stored(const std::string& name) {
  BookingFile file = openBookingFile(name);
  const BookingRecord header = readRecord(file, 0);
  Stored s{header.memo, {header.amount}};
  for (int k = 1; k <= header.number; ++k) s.amounts.push_back(readRecord(file, k).amount);
  closeFile(file);
  return s;
}

std::string endsaldo() { return textAt(421, 369, 23); }

}  // namespace

TEST(AmountEntry, EveryScreenStoresATypedAmountRoundedToTheCent) {
  struct Expected {
    const char* file;
    const char* memo;
    std::vector<double> amounts;
  };
  struct Case {
    const char* name;
    bool startUp;  // the due-booking dialog of the start-up adjustment; else from the main menu
    std::function<void(Script&)> keys;
    std::vector<Expected> files;
  } cases[] = {
      {"Einzahlung in the entry form", false, [](Script& s) { enter(s.click(70, 445), "21.12.26", "0,005").key(27); },
       {{"konto1.dat", "100.00", {100.01, -50, 0.01}}}},
      {"Auszahlung in the entry form", false, [](Script& s) { enter(s.click(70, 445), "21.12.26", "-0,005").key(27); },
       {{"konto1.dat", "100.00", {99.99, -50, -0.01}}}},
      {"transfer", false, [](Script& s) { transfer(s, "0,005"); },
       {{"konto1.dat", "100.00", {99.99, -50, -0.01}}, {"konto2.dat", "0.00", {0.01, 0.01}}}},
      {"transfer of a negative amount", false, [](Script& s) { transfer(s, "-0,005"); },
       {{"konto1.dat", "100.00", {100.01, -50, 0.01}}, {"konto2.dat", "0.00", {-0.01, -0.01}}}},
      {"Saldoangleich", false, [](Script& s) { s.click(500, 372).type("100,005").key(13); },
       {{"konto1.dat", "100.00", {100.01, -50, 0.01}}}},
      {"opening balance of a new account", false,
       [](Script& s) { s.click(360, 185).wait(500).type("Kasse").key(13).wait(200).type("0,005").key(13).wait(300); },
       {{"konto3.dat", "0.01", {0.01}}}},
      {"due-booking dialog", true,
       [](Script& s) { s.extended(down).extended(down).extended(down).key(13).extended(del).type("-0,005")
                           .click(245, 350).click(245, 350); },
       {{"konto1.dat", "100.00", {99.99, -0.01}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Books books;
    Script s;
    if (c.startUp) {
      s.step = 400;
      s.at(3000).key(13);
      c.keys(s);
      runStartUp(s);
    } else {
      markAdjustedToday(InstallPath + "tv.ini");
      if (std::string(c.name).find("opening") != std::string::npos) {
        s.step = 400;
        s.click(260, 155).wait(300);
      } else {
        s = openFirstAccount();
      }
      c.keys(s);
      runMenu(s);
    }
    for (const Expected& e : c.files) {
      SCOPED_TRACE(e.file);
      const Stored seen = stored(e.file);
      EXPECT_EQ(seen.memo, e.memo);
      EXPECT_EQ(seen.amounts.size(), e.amounts.size());
      for (size_t i = 0; i < std::min(e.amounts.size(), seen.amounts.size()); ++i) EXPECT_NEAR(seen.amounts[i], e.amounts[i], 1e-9) << i;
    }
    EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
  }
}

// Typed fractions of a cent once moved the balance by a cent when the closing folded them
// into the opening text; rounded on entry, the closing changes no figure.
TEST(AmountEntry, AClosingOverTypedAmountsKeepsTheBalance) {
  Books books;
  markAdjustedToday(InstallPath + "tv.ini");
  Script s = openFirstAccount();
  enter(s.click(70, 445), "1.1.26", "0,005").key(13);
  enter(s, "22.12.26", "0,005").key(27);
  runMenu(s);
  const std::string before = endsaldo();
  EXPECT_EQ(before, "Endsaldo:        100,02");

  // "Abschluß" of GIRO up to the proposed September: the booking of 1.1.26 moves.
  Script closing;
  closing.step = 400;
  closing.click(260, 225).click(150, 122).click(360, 135).key(13).wait(1000);
  runMenu(closing);
  EXPECT_EQ(headerOf("ablage1.dat").number, 1);
  runMenu(openFirstAccount());
  EXPECT_EQ(endsaldo(), before);
  EXPECT_EQ(dataCheckLines(books.dir.path), std::vector<std::string>{});
}
