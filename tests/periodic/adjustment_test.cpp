// The account adjustment at start-up, run headless as the real program: the daily
// question, posting, taking over plans, recurring bookings, and files whole at each question.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/amounttext.hpp"
#include "periodic/adjustment.hpp"
#include "periodic/occurrences.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "support/tempdir.hpp"

namespace {

// What one account starts with: bookings go to its konto file, plans to its vorl file.
struct Books {
  std::vector<BookingRecord> bookings;
  std::vector<BookingRecord> plans;
};

// An installation started as the launcher would, the last adjustment long ago.
struct Installation {
  // The path ends in a separator, which is why names are appended to it directly and the
  // constructor cuts one character off for installInto.
  ScratchDir dir;
  explicit Installation(const std::vector<Books>& accounts) {
    installInto(dir.path.substr(0, dir.path.size() - 1));
    writeSettingsInt3("tv.ini", 4, LauncherMarker);
    // Int3 of settings record 1 holds the number of accounts, with 0 for an installation without
    // any.
    writeSettingsInt3("tv.ini", 1, static_cast<int16_t>(accounts.size()));
    // Files are numbered from 1, so accounts[0] becomes konto1.dat. The names are relative, so the
    // installation must be the working directory here.
    for (size_t i = 0; i < accounts.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      writeBookingFile("daten/konto" + n + ".dat", "KONTO " + n, plainAmountText(100, 11), 100, accounts[i].bookings, true);
      writeBookingFile("daten/vorl" + n + ".dat", "KONTO " + n, plainAmountText(0, 11), 0, accounts[i].plans, false);
      writeBookingFile("daten/ablage" + n + ".dat", "", plainAmountText(0, 11), 0, {}, false);
    }
    // The global path that run() uses to find tv.ini and to return to the installation, so it
    // always belongs to the Installation built last.
    InstallPath = dir.path;
  }
  // The header comes back as element 0, so bookings start at index 1 and a file without bookings
  // gives one element.
  std::vector<BookingRecord> records(const std::string& name) {
    BookingFile file = openBookingFile(dir.path + "daten/" + name);
    std::vector<BookingRecord> all;
    for (long k = 0; k < recordCount(file.file); ++k) all.push_back(readRecord(file, static_cast<int>(k)));
    closeFile(file);
    return all;
  }
  // Settings record 0 holds the day, month and two-digit year of the last completed adjustment in
  // int1 to int3. The tests take a day of 0 to mean that none has been completed.
  SettingsRecord lastAdjustment() {
    SettingsFile settings = openSettingsFile(dir.path + "tv.ini");
    const SettingsRecord record = readRecord(settings, 0);
    closeFile(settings);
    return record;
  }
  std::vector<std::string> findings() {
    return dataCheckLines(dir.path);
  }
};

// "Ja" or "Nein" in each due-booking dialog, after "Ja" to the question.
Script answering(const std::string& answers, bool quit = true) {
  // Each letter stands for one dialog, and the clicks for leaving follow straight after the last
  // one. The string must therefore be as long as the number of dialogs that come up, or later
  // clicks land on the wrong screen.
  Script s;
  s.step = 400;
  s.at(3000).key(13);
  for (char a : answers) a == 'j' ? s.click(245, 350) : s.click(370, 350);
  // With quit false the script stops after the last answer, so the caller can add its own ending,
  // such as closing the window.
  if (quit) s.click(260, 330).click(320, 220);  // "Beenden", "Ja"
  return s;
}

// The program run to its end, or killed where the script ends.
bool run(const Script& script, CalendarDate today = CalendarDate{23, 12, 2026}, bool mouse = true) {
  // Needed before each run and not just at installation, because a program that ends normally
  // leaves this field at 0.
  writeSettingsInt3(InstallPath + "tv.ini", 4, LauncherMarker);  // as the launcher starts it
  HeadlessRun headless(script, mouse, today);
  const TalveroRun ran = runTalveroUntilScriptEnds();
  // Later checks open names such as daten/konto1.dat relative to the installation.
  changeDirectory(InstallPath);  // a killed run is left in the data directory
  EXPECT_EQ(ran.out, "");
  // True means the script ran out while the program was still waiting, false that the program came
  // to its own end. Tests that quit therefore assert false, and those that look at an open screen
  // expect true.
  return ran.scriptEnded;
}

// Reads the screen as the last run left it, so it says something only after a script that stopped
// where the question would be.
bool questionShown() { return textAt(232, 198, 19) == "  Konten anpassen  "; }

std::string trimmed(std::string text) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Dates, posted flags and amounts of bookings 1..n, checked against the header.
std::string summary(const std::vector<BookingRecord>& file) {
  // The sign after the date is the posted flag and the amount brings its own sign: 20.12.26+-50.00
  // is a posted -50, 20.12.26--50.00 a pending one. A file with only its header gives an empty
  // text.
  std::string text;
  for (size_t k = 1; k < file.size(); ++k) {
    EXPECT_EQ(file[k].number, static_cast<int>(k));
    text += trimmed(file[k].date) + (file[k].posted ? "+" : "-") + plainAmountText(file[k].amount, 0) + " ";
  }
  // The header's number counts the bookings without the header itself, so three records must show
  // 2.
  EXPECT_EQ(file[0].number, static_cast<int>(file.size()) - 1);
  return trimmed(text);
}

}  // namespace

TEST(Adjustment, AskedOncePerDayAfterJaAgainAfterNeinNeverWithoutAccounts) {
  {
    Installation install({Books{}});
    // The script sends no input, so the program is stopped with the question still on the screen.
    EXPECT_TRUE(run(Script().at(3000)));
    EXPECT_TRUE(questionShown());
    EXPECT_FALSE(run(Script().at(3000).click(345, 245).click(260, 330).click(320, 220)));  // "Nein"
    // "Nein" leaves the stored date alone, which is why the next run on the same day asks again.
    EXPECT_EQ(install.lastAdjustment().int1, 0);
    EXPECT_TRUE(run(Script().at(3000)));
    EXPECT_TRUE(questionShown());
    // Nothing is due in this empty account, so "Ja" brings up no dialog and the adjustment
    // completes at once, storing today's date.
    EXPECT_FALSE(run(answering("")));
    const SettingsRecord done = install.lastAdjustment();
    EXPECT_EQ(done.int1, 23);
    EXPECT_EQ(done.int2, 12);
    EXPECT_EQ(done.int3, 26);
    EXPECT_TRUE(run(Script().at(3000)));
    EXPECT_FALSE(questionShown());
    // The title of the main menu shows that the start went on past the missing question, and did
    // not merely stop before it.
    EXPECT_EQ(textAt(244, 115, 7), "Talvero");
    // The next day it asks again.
    EXPECT_TRUE(run(Script().at(3000), CalendarDate{24, 12, 2026}));
    EXPECT_TRUE(questionShown());
  }
  {
    Installation install({});
    EXPECT_TRUE(run(Script().at(3000)));
    EXPECT_FALSE(questionShown());
    EXPECT_EQ(textAt(244, 115, 7), "Talvero");
    EXPECT_EQ(install.lastAdjustment().int1, 0);
  }
}

// "Konten anpassen" (Ja | Nein) answered by keys, alike with a mouse and without: J and Enter
// on the highlighted Ja adjust (the day is noted in tv.ini); N, Escape and Enter after moving
// to Nein leave the accounts, and the main menu follows either way.
TEST(Adjustment, TheQuestionByKeys) {
  constexpr int left = 75, right = 77;
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    bool adjusted;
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
      Installation install({Books{}});
      Script s;
      s.step = 400;
      s.at(3000);
      c.answer(s);
      s.wait(1000);
      EXPECT_TRUE(run(s, CalendarDate{23, 12, 2026}, mouse));
      EXPECT_FALSE(questionShown());
      EXPECT_EQ(textAt(244, 115, 7), "Talvero");
      EXPECT_EQ(install.lastAdjustment().int1, c.adjusted ? 23 : 0);
    }
  }
}

TEST(Adjustment, BringsAnAccountUpToDateAsConfirmed) {
  // The answers count dialogs, not bookings. In the "njn" case X is declined, Y taken over, and X
  // then offered a second time, so two plans need three answers. In the monthly case 15.9.26
  // yields 15.10, 15.11 and 15.12, while 15.1.27 lies after today and gets no dialog.
  struct Case {
    const char* what;
    CalendarDate today;
    Books books;
    std::string answers;
    std::string bookings;  // konto1.dat afterwards
    std::string plans;     // vorl1.dat afterwards
  } cases[] = {
      {"a pending booking posted in place when its day comes", {23, 12, 2026},
       {{bookingOf("1.12.26", "A", 10), bookingOf("20.12.26", "B", -50, 1, 0), bookingOf("24.12.26", "C", 7, 1, 0)}, {}},
       "j", "1.12.26+10.00 20.12.26+-50.00 24.12.26-7.00", ""},
      {"a pending booking declined stays pending", {23, 12, 2026},
       {{bookingOf("20.12.26", "B", -50, 1, 0)}, {}}, "n", "20.12.26--50.00", ""},
      {"a planned booking taken over, a later one left", {23, 12, 2026},
       {{bookingOf("1.12.26", "A", 10)}, {bookingOf("2.12.26", "MIETE", -400), bookingOf("2.1.27", "MIETE", -400)}},
       "j", "1.12.26+10.00 2.12.26+-400.00", "2.1.27+-400.00"},
      {"a declined plan is offered again after a later take-over", {23, 12, 2026},
       {{}, {bookingOf("2.12.26", "X", -1), bookingOf("3.12.26", "Y", -2)}}, "njn",
       "3.12.26+-2.00", "2.12.26+-1.00"},
      {"a monthly booking three periods overdue", {23, 12, 2026},
       {{bookingOf("15.9.26", "LOHN", 2000, 2)}, {}}, "jjj",
       "15.9.26+2000.00 15.10.26+2000.00 15.11.26+2000.00 15.12.26+2000.00", ""},
      {"declining the first occurrence leaves no trace", {23, 12, 2026},
       {{bookingOf("15.9.26", "LOHN", 2000, 2)}, {}}, "n", "15.9.26+2000.00", ""},
      {"an occurrence there already is not offered: its day or its amount corrected, typed as 08.12.26 or "
       "1.12.2026, blanks after its payee",
       {23, 12, 2026},
       {{bookingOf("1.11.26", "LOHN", 2000, 2), bookingOf("5.11.26", "STROM", -50, 2),
         bookingOf("6.11.26", "GAS", -20, 2), bookingOf("8.11.26", "WASSER", -10, 2),
         bookingOf("9.11.26", "MIETE", -400, 2), bookingOf("1.12.2026", "LOHN", 2000, 2),
         bookingOf("6.12.26", "GAS", -25, 2), bookingOf("7.12.26", "STROM", -50, 2),
         bookingOf("08.12.26", "WASSER", -10, 2), bookingOf("9.12.26", "MIETE   ", -400, 2)}, {}},
       "",
       "1.11.26+2000.00 5.11.26+-50.00 6.11.26+-20.00 8.11.26+-10.00 9.11.26+-400.00 1.12.2026+2000.00 "
       "6.12.26+-25.00 7.12.26+-50.00 08.12.26+-10.00 9.12.26+-400.00", ""},
      {"an occurrence is offered beside a series of the same payee that differs in day and amount, a booking "
       "once, and one of another payee",
       {23, 12, 2026},
       {{bookingOf("5.11.26", "STROM", -50, 2), bookingOf("5.12.26", "STROM", -50), bookingOf("5.12.26", "GAS", -50, 2),
         bookingOf("20.12.26", "STROM", -30, 2)}, {}},
       "j", "5.11.26+-50.00 5.12.26+-50.00 5.12.26+-50.00 5.12.26+-50.00 20.12.26+-30.00", ""},
      {"a series from 1999 into 2000", {15, 2, 2000},
       {{bookingOf("1.1.99", "BEITRAG", -60, 5), bookingOf("10.12.99", "ABO", -9, 2)}, {}}, "jjj",
       "1.1.99+-60.00 10.12.99+-9.00 1.1.0+-60.00 10.1.0+-9.00 10.2.0+-9.00", ""},
      {"a series from 2026 into 2027, four-digit years as well", {20, 1, 2027},
       {{bookingOf("1.12.2026", "MIETE", -400, 2), bookingOf("5.12.26", "ABO", -9, 2)}, {}}, "jj",
       "1.12.2026+-400.00 5.12.26+-9.00 1.1.2027+-400.00 5.1.27+-9.00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new installation for each case, so neither bookings nor the stored adjustment date carry
    // over to the next one.
    Installation install({c.books});
    ASSERT_FALSE(run(answering(c.answers), c.today));
    EXPECT_EQ(summary(install.records("konto1.dat")), c.bookings);
    const std::vector<BookingRecord> plans = install.records("vorl1.dat");
    EXPECT_EQ(summary(plans), c.plans);
    EXPECT_EQ(install.findings(), std::vector<std::string>{});
    // A plan worked on starts from the account's balance value.
    if (c.books.plans.empty()) continue;
    const double balance = install.records("konto1.dat")[0].amount;
    // The plan file's header takes the account's balance as its opening text, right-aligned to 11
    // characters.
    EXPECT_EQ(plans[0].memo, plainAmountText(balance, 11));
    // The plan header's amount is that balance plus all plans still left: with a balance of
    // -290.00 and one remaining plan of -400.00 it must be -690.00.
    double projected = balance;
    for (size_t k = 1; k < plans.size(); ++k) projected += plans[k].amount;
    // Amounts pass through the six-byte Real and are summed as doubles, so they are compared to
    // well under a cent instead of exactly.
    EXPECT_NEAR(plans[0].amount, projected, 0.001);
  }
}

TEST(Adjustment, DeclinedItemsComeBackAtTheNextRun) {
  // One item of each kind is due: the occurrence of 15.12.26 from the monthly series, a pending
  // booking and a plan.
  Installation install({Books{{bookingOf("15.11.26", "M", 3, 2), bookingOf("20.12.26", "B", -50, 1, 0)},
                              {bookingOf("1.12.26", "P", -4)}}});
  const std::vector<uint8_t> konto = fileBytes("daten/konto1.dat");
  ASSERT_FALSE(run(answering("nnn")));
  // Comparing bytes also covers the header and its balance. The plan file is compared by its
  // bookings only, since its header may take over the account's balance even when the plan is
  // declined.
  EXPECT_EQ(fileBytes("daten/konto1.dat"), konto);
  EXPECT_EQ(summary(install.records("vorl1.dat")), "1.12.26+-4.00");
  // Asked again the next day, the same three come up; now confirmed.
  ASSERT_FALSE(run(answering("jjj"), CalendarDate{24, 12, 2026}));
  // Both the plan taken over and the new occurrence are put in by date, between the bookings
  // already there, not appended at the end.
  EXPECT_EQ(summary(install.records("konto1.dat")), "15.11.26+3.00 1.12.26+-4.00 15.12.26+3.00 20.12.26+-50.00");
  EXPECT_EQ(summary(install.records("vorl1.dat")), "");
}

TEST(Adjustment, TheDialogShowsTheBookingAndItsCorrectionsAreStored) {
  Installation install({Books{{bookingOf("20.12.26", "B", -50, 1, 0)}, {}}});
  // Enter answers the question with "Ja", and the script then runs out with the first dialog still
  // open for reading.
  ASSERT_TRUE(run(Script().at(3000).key(13).at(5000)));
  EXPECT_EQ(textAt(172, 78, 38), "           Konten - Anpassung         ");
  EXPECT_EQ(textAt(160, 110, 19), "Kontoname : KONTO 1");
  EXPECT_EQ(textAt(160, 130, 23), "Buchungen aktualisieren");
  EXPECT_EQ(textAt(172, 188, 36), "  Datensatz - Nr. : 1 vom 20.12.26  ");
  EXPECT_EQ(textAt(160, 220, 11), "Datum     :");
  EXPECT_EQ(textAt(260, 220, 8), "20.12.26");
  EXPECT_EQ(textAt(260, 280, 6), "-50.00");
  EXPECT_EQ(textAt(260, 300, 9), "einmalig ");
  // Enter edits the date: one without two points is asked for again; Enter walks on to the
  // amount, which is typed anew; moved to a later past day, the booking is posted there.
  Script s;
  s.step = 400;
  // The first Enter answers the question, the second opens the date field.
  s.at(3000).key(13).key(13);
  // Extended key 83 is Delete and empties the field before typing. After the accepted date, the
  // last two Enters pass payee and memo unchanged and open the amount.
  s.extended(83).type("2212").key(13).extended(83).type("22.12.26").key(13).key(13).key(13);
  // The decimal comma is accepted, and 12,5 is stored as 12.50. Escape leaves the field that opens
  // after the amount, so that the click on "Ja" reaches the dialog.
  s.extended(83).type("12,5").key(13).key(27);
  s.click(245, 350).click(260, 330).click(320, 220);
  ASSERT_FALSE(run(s));
  // The corrected day, 22.12.26, is still before today, 23.12.26, so the booking is posted at
  // once.
  EXPECT_EQ(summary(install.records("konto1.dat")), "22.12.26+12.50");
  EXPECT_EQ(install.findings(), std::vector<std::string>{});
}

// Without a mouse J and N answer "Ja" and "Nein" while no field is open; in a field they are
// text like any other letter.
TEST(Adjustment, JAndNAnswerTheDialogAndAreTextInAField) {
  constexpr int down = 80, del = 83;
  Installation install({Books{{bookingOf("20.12.26", "B", -50, 1, 0), bookingOf("21.12.26", "C", 7, 1, 0),
                               bookingOf("22.12.26", "D", 3, 1, 0)}, {}}});
  Script s;
  s.step = 400;
  s.at(3000).key('J');  // "Konten anpassen"
  // The payee typed anew as "JN", the memo field that opens next left with Escape; then J.
  s.extended(down).key(13).extended(del).type("jn").key(13).key(27).key('j');
  // No field is open at the second dialog, so the letter is an answer again.
  s.key('N');                // the second declined
  s.key('J');                // the third taken as it is
  s.key('6').key('J');       // "Beenden", "Ja"
  ASSERT_FALSE(run(s, CalendarDate{23, 12, 2026}, /*mouse=*/false));
  const std::vector<BookingRecord> konto = install.records("konto1.dat");
  EXPECT_EQ(summary(konto), "20.12.26+-50.00 21.12.26-7.00 22.12.26+3.00");
  // The letters reached the payee and answered nothing. They were typed small and are stored as
  // capitals.
  EXPECT_EQ(trimmed(konto[1].payee), "JN");
  EXPECT_EQ(trimmed(konto[1].memo), "MEMO");
  // The correction belongs to the first booking alone and does not carry over into the next
  // dialog.
  EXPECT_EQ(trimmed(konto[2].payee), "C");
  EXPECT_EQ(install.lastAdjustment().int1, 23);
  EXPECT_EQ(install.findings(), std::vector<std::string>{});
}

TEST(Adjustment, StoppedAtAnyQuestionTheFilesAreWholeAndTheRestIsOfferedAgain) {
  const std::vector<Books> accounts = {
      Books{{bookingOf("10.10.26", "LOHN", 2000, 2), bookingOf("20.12.26", "B", -50, 1, 0)},
            {bookingOf("1.12.26", "MIETE", -400)}},
      Books{{bookingOf("21.12.26", "C", -5, 1, 0)}, {}}};
  // Account 1 gives four dialogs: the pending B, the plan MIETE, and LOHN for 10.11 and 10.12.
  // Account 2 adds one for C.
  const int dialogs = 5;
  // 0 stops at the opening question, and k stops at the k-th dialog with k - 1 confirmed. With 5,
  // four are confirmed and the last is still open.
  for (int answered = 0; answered <= dialogs; ++answered) {
    SCOPED_TRACE(answered);
    Installation install(accounts);
    Script stop;
    stop.step = 400;
    if (answered > 0) stop = answering(std::string(static_cast<size_t>(answered - 1), 'j'), false);
    // Moves the script's end past its last input, so that the program has reached the next
    // question before it is stopped.
    stop.at(stop.t + 2000);
    ASSERT_TRUE(run(stop));
    EXPECT_EQ(install.findings(), std::vector<std::string>{});
    // The date is stored only when the whole adjustment is through. Stored earlier, it would keep
    // the remaining items from being offered again that day.
    EXPECT_EQ(install.lastAdjustment().int1, 0);
    // Only what was not confirmed may come up again. Stopped at dialog 3, two are done and 5 - 2 =
    // 3 answers are needed; stopped at the opening question, all 5.
    ASSERT_FALSE(run(answering(std::string(static_cast<size_t>(dialogs - std::max(0, answered - 1)), 'j'))));
    // The result is the same wherever the first run stopped, so nothing is lost and nothing is
    // booked twice.
    EXPECT_EQ(summary(install.records("konto1.dat")),
              "10.10.26+2000.00 10.11.26+2000.00 1.12.26+-400.00 10.12.26+2000.00 20.12.26+-50.00");
    EXPECT_EQ(summary(install.records("vorl1.dat")), "");
    EXPECT_EQ(summary(install.records("konto2.dat")), "21.12.26+-5.00");
    EXPECT_EQ(install.findings(), std::vector<std::string>{});
    EXPECT_EQ(install.lastAdjustment().int1, 23);
  }
  // Closing the window at a question ends the program normally, the rest left for later.
  Installation install(accounts);
  ASSERT_FALSE(run(answering("j", false).closeWindow()));
  // The single "Ja" went to B, so pending bookings come before plans and recurring ones. The plan
  // and both LOHN occurrences are left.
  EXPECT_EQ(summary(install.records("konto1.dat")), "10.10.26+2000.00 20.12.26+-50.00");
  EXPECT_EQ(install.findings(), std::vector<std::string>{});
  EXPECT_EQ(install.lastAdjustment().int1, 0);
  SettingsFile settings = openSettingsFile(install.dir.path + "tv.ini");
  // A normal end clears the launcher's marker even when the window is closed in the middle of the
  // adjustment.
  EXPECT_EQ(readRecord(settings, 4).int3, 0);
  closeFile(settings);
}

// An occurrence corrected as it was confirmed is the one of its month: the next start offers
// nothing, and the series goes on from it. Moved past today it waits unposted for its day.
TEST(Adjustment, ACorrectedOccurrenceIsBookedOnce) {
  // The corrected amount carries on: after -55 in December, January is offered with -55 too,
  // giving 100 - 50 - 55 - 55 = -60. The occurrence moved to 28.12.26 is stored unposted and
  // posted on 10.1.27; its successor would fall after that day, so the balance is 100 - 50 - 50 =
  // 0.
  const struct Case {
    const char* what;
    // The first Enter opens the date field and each further one moves a field on, so four reach
    // the amount.
    const char* field;  // the Enters that lead to the field corrected, then its new text
    const char* text;
    const char* corrected;  // konto1.dat after the confirmation
    const char* later;      // after "Ja" to all on 10.1.2027
    double balance;
  } cases[] = {
      {"the amount", "\r\r\r\r", "-55", "5.11.26+-50.00 5.12.26+-55.00", "5.11.26+-50.00 5.12.26+-55.00 5.1.27+-55.00",
       100 - 50 - 55 - 55},
      {"the day, after today", "\r", "28.12.26", "5.11.26+-50.00 28.12.26--50.00", "5.11.26+-50.00 28.12.26+-50.00",
       100 - 50 - 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation install({Books{{bookingOf("5.11.26", "STROM", -50, 2)}, {}}});
    Script correct;
    correct.step = 400;
    correct.at(3000).key(13).type(c.field).extended(83).type(c.text).key(13).key(27);
    correct.click(245, 350).click(260, 330).click(320, 220);  // "Ja", "Beenden", "Ja"
    ASSERT_FALSE(run(correct));
    EXPECT_EQ(summary(install.records("konto1.dat")), c.corrected);

    // No answers are given because no dialog may come up: the 5.12 occurrence must not be offered
    // again although its amount or day no longer matches the series.
    ASSERT_FALSE(run(answering(""), CalendarDate{24, 12, 2026}));
    EXPECT_EQ(summary(install.records("konto1.dat")), c.corrected);
    // The stored day shows that this adjustment really ran to its end, so the unchanged file does
    // not come from a question never asked.
    EXPECT_EQ(install.lastAdjustment().int1, 24);

    // One dialog in either case: the new occurrence of 5.1.27, or the pending booking of 28.12.26
    // whose day has now come.
    ASSERT_FALSE(run(answering("j"), CalendarDate{10, 1, 2027}));
    EXPECT_EQ(summary(install.records("konto1.dat")), c.later);
    EXPECT_NEAR(install.records("konto1.dat")[0].amount, c.balance, 0.001);
    EXPECT_EQ(install.findings(), std::vector<std::string>{});
  }
}

TEST(Adjustment, NextDueDates) {
  // Frequencies 2, 3, 4 and 5 add 1, 3, 6 and 12 months: 1.12.2026 with 3 passes the year's end to
  // 1.3.2027. The day is kept even where the month lacks it, as in 31.2.96. Leading zeros go, the
  // year keeps its two or four digits with 99 followed by 0, and the result is padded to nine
  // characters. Other frequencies, and dates without two points, give an empty text.
  const struct {
    const char* date;
    int frequency;
    const char* next;
  } cases[] = {
      {"15.11.95", 2, "15.12.95 "}, {"15.12.95", 2, "15.1.96  "}, {"15.11.95", 3, "15.2.96  "},
      {"31.7.95", 4, "31.1.96  "},  {"29.2.96", 5, "29.2.97  "},  {"31.1.96", 2, "31.2.96  "},
      {"5.12.99", 2, "5.1.0    "},  {"1.6.99", 5, "1.6.0    "},  {"15.12.26", 2, "15.1.27  "},
      {"1.9.2026", 2, "1.10.2026"}, {"1.12.2026", 3, "1.3.2027 "}, {"05.03.96  ", 2, "5.4.96   "},
      {"5.3.96", 1, ""},            {"5.3.96", 0, ""},            {"5.3.96", 9, ""},
      {"5396", 2, ""},              {"5.396", 2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(nextDueDate(c.date, c.frequency), c.next) << c.date << " " << c.frequency;
}

// An occurrence booked a few days before or after its date, across a month's end (typed on the
// day it was paid, or brought in by a statement), stands for its period: it is not offered again.
TEST(Adjustment, AnOccurrenceAFewDaysOffAcrossTheMonthIsNotOfferedAgain) {
  const struct {
    const char* what;
    std::vector<BookingRecord> bookings;
    const char* after;
  } cases[] = {
      {"typed three days early", {bookingOf("1.11.26", "MIETE", -500, 2), bookingOf("28.11.26", "MIETE", -500, 2)},
       "1.11.26+-500.00 28.11.26+-500.00"},
      {"four days late", {bookingOf("28.10.26", "MIETE", -500, 2), bookingOf("2.12.26", "MIETE", -500, 2)},
       "28.10.26+-500.00 2.12.26+-500.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Installation install({Books{c.bookings, {}}});
    // A dialog offered would take the clicks meant for "Beenden" and the program would not end.
    ASSERT_FALSE(run(answering("")));
    EXPECT_EQ(summary(install.records("konto1.dat")), c.after);
    EXPECT_EQ(install.lastAdjustment().int1, 23);
  }
}
