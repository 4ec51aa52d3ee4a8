// Books closed by the old DOS program, whose header balance value lags the balance by what
// its closing archived: the editor, the plan, the take-over and the start-up adjustment
// work from the balance itself (the opening text plus the posted bookings), driven from the
// main menu, and every header they write carries it. Checked on screen, on disk and with the
// data check, which names a lagging value as a note.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

struct OldBooks : LaunchedInstallation {
  OldBooks() : LaunchedInstallation({{"GIRO", "100.00", 100}}) { writeClosedByTheOldProgram(); }
  std::string root() const { return dir.path.substr(0, dir.path.size() - 1); }
  std::vector<std::string> findings() const {
    return dataCheckLines(root());
  }
};

struct Header {
  int count;
  std::string memo;
  double amount;
};

void expectHeader(const std::string& file, const Header& expected) {
  SCOPED_TRACE(file);
  const BookingRecord header = headerOf(file);
  EXPECT_EQ(header.number, expected.count);
  EXPECT_EQ(header.memo, expected.memo);
  EXPECT_NEAR(header.amount, expected.amount, 1e-9);
}

std::string stale(const std::string& file) {
  return "Hinweis: daten/" + file +
         ", Eintrag 0: der Saldo 110,00 im Kopfeintrag weicht von 160,00 ab, dem Anfangssaldo mit den gebuchten "
         "Beträgen, mit dem Talvero rechnet; die nächste Änderung schreibt ihn neu";
}

int rowY(int r) { return 40 * r + 55; }

// A double click on booking 1 and Enter through every field of the form: nothing changes.
Script& editWithoutChange(Script& s) { return s.click(300, rowY(1)).click(300, rowY(1)).key(13).key(13).key(13).key(13).key(13); }

std::string anfSaldo() { return textAt(33, 369, 25); }
std::string endsaldo() { return textAt(421, 369, 23); }

}  // namespace

TEST(HeaderBalance, TheEditorThePlanAndTheTakeOverWorkFromTheBalance) {
  const Header account{1, "     150.00", 160}, plan{1, "     110.00", -30};
  struct Case {
    const char* name;
    std::function<void(Script&)> commands;
    const char* opening;
    const char* closing;
    Header account, plan;
    bool accountAsBefore;  // the file untouched, its value still lagging
  } cases[] = {
      {"opened", [](Script&) {}, "Anf. Saldo:        150,00", "Endsaldo:        160,00", {1, "     150.00", 110},
       plan, true},
      {"an edit that changes nothing", [](Script& s) { editWithoutChange(s); }, "Anf. Saldo:        150,00",
       "Endsaldo:        160,00", account, plan, false},
      {"then \"Saldoangleich\" to the balance books nothing",
       [](Script& s) { editWithoutChange(s).click(500, 372).type("160").key(13); }, "Anf. Saldo:        150,00",
       "Endsaldo:        160,00", account, plan, false},
      {"then \"Saldoangleich\" to 150 books -10",
       [](Script& s) { editWithoutChange(s).click(500, 372).type("150").key(13); }, "Anf. Saldo:        150,00",
       "Endsaldo:        150,00", {2, "     150.00", 150}, plan, false},
      {"then the plan: it starts from the balance", [](Script& s) { editWithoutChange(s).click(310, 445); },
       "Anf. Saldo:        160,00", "Endsaldo:        130,00", account, {1, "       160.00", 130}, false},
      {"the planned booking taken over: the opening line is the balance with it",
       [](Script& s) { s.click(310, 445).click(300, rowY(1)).click(310, 445); }, "Anf. Saldo:        130,00",
       "Endsaldo:        130,00", {2, "     150.00", 130}, {0, "       130.00", 130}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldBooks books;
    Script s = openFirstAccount();
    c.commands(s);
    {
      HeadlessRun session(s);
      runMainMenuUntilScriptEnds();
      EXPECT_EQ(anfSaldo(), c.opening);
      EXPECT_EQ(endsaldo(), c.closing);
    }
    expectHeader("konto1.dat", c.account);
    expectHeader("vorl1.dat", c.plan);
    // The backup is the file as it was before the editor opened it.
    std::vector<std::string> expected{stale("konto1.bak")};
    if (c.accountAsBefore) expected.insert(expected.begin(), stale("konto1.dat"));
    EXPECT_EQ(books.findings(), expected);
  }
}

// The start-up adjustment writes the plan's header from the balance, whether the due
// planned booking is taken over or declined.
TEST(HeaderBalance, TheAdjustmentStartsThePlanFromTheBalance) {
  struct Case {
    const char* name;
    bool confirm;
    Header account, plan;
    std::vector<std::string> findings;
  } cases[] = {
      {"taken over", true, {2, "     150.00", 130}, {0, "     130.00", 130}, {}},
      {"declined", false, {1, "     150.00", 110}, {1, "     160.00", 130}, {stale("konto1.dat")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldBooks books;
    changeDirectory(books.dir.path);
    Script s;
    s.step = 400;
    s.at(3000).key(13);  // "Ja" to "Konten anpassen"
    s.click(c.confirm ? 245 : 370, 350);
    {
      HeadlessRun session(s);
      EXPECT_THROW(runTalvero(), ScriptEnded);
      discardChanges();
    }
    changeDirectory(books.dir.path + "daten");
    expectHeader("konto1.dat", c.account);
    expectHeader("vorl1.dat", c.plan);
    EXPECT_EQ(books.findings(), c.findings);
  }
}
