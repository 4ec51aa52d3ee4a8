// The whole program under failing calls and kills: a scripted session of account and
// booking work is run once to learn its file calls and the state of the files at each input
// wait; then it is run again with each call failing in turn, and in a child process killed
// at random instants. After each, the next start completes what a journal names, and the
// files are as they were at the input wait before the failure or at the one after it.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "accounts/datacheck.hpp"
#include "platform/input.hpp"
#include "shell/mainsequence.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/fileerror.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/faultinjection.hpp"
#include "support/books.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

using Tree = std::map<std::string, std::vector<uint8_t>>;

constexpr int del = 83;

// From the main menu: two accounts, a rename, bookings entered, edited and deleted, the
// balance adjusted, a transfer, a booking moved into the plan and taken over again, the
// second account deleted, and the quit.
Script editingSession() {
  Script s;
  s.step = 400;
  s.at(3000);                                                         // past the fade-in
  s.click(260, 157);                                                  // Konten
  s.click(360, 185).type("giro").key(13).type("100").key(13);         // Neues Konto
  s.click(360, 185).type("kasse").key(13).type("-5,5").key(13);
  s.click(200, 134).click(360, 285).extended(del).type("bar").key(13); // rename the second
  s.click(200, 122).click(360, 135);                                   // Bearbeiten
  s.click(70, 445);
  s.extended(del).type("3.2.26").key(13).type("miete").key(13).key(13).key(13).key(13).type("400").key(13);
  s.key(13);  // Weiter
  s.extended(del).type("1.2.26").key(13).type("lohn").key(13).key(13).key(13).type("2000").key(13);
  s.key(27);  // Abbruch
  s.click(300, 135).click(300, 135).key(13).key(13).key(13).key(13).extended(del).type("25").key(13);  // edit
  s.click(300, 95).click(300, 95, 2).click(270, 365);                  // delete the first
  s.click(500, 372).type("80").key(13);                                // Endsaldo: 80
  // A transfer of 30 to the second account; Enter in the amount goes on to "OK".
  s.click(190, 445).key(13).extended(80).key(13).type("umbuchung").key(13).key(13).key(13).type("30").key(13)
      .click(255, 275);
  s.click(300, 95).click(310, 445);                                    // booking 1 into the plan
  s.click(300, 95).click(310, 445);                                    // and taken over again
  s.key(27);                                                           // back to the account
  s.key(27);                                                           // leave the editor
  s.click(200, 134).click(360, 235).key(13);                           // delete the second account
  s.key(27);                                                           // leave the overview
  s.click(260, 330).click(320, 220);                                   // Beenden, Ja
  return s;
}

struct Books {
  ScratchDir dir;
  std::string root;
  Books() {
    root = dir.path.substr(0, dir.path.size() - 1);
    installInto(root);
    writeSettingsInt3("tv.ini", 4, LauncherMarker);
  }
  // The next start: what it does before anything is read.
  void restart() {
    discardChanges();
    stopInjecting();
    completeJournals(root);
    EXPECT_EQ(::chdir(root.c_str()), 0);
  }
};

// The states the files pass through in a run (after each change set), and the count of calls
// made up to each.
struct Waits {
  std::vector<Tree> states;
  std::vector<long> callsBefore;
};
Waits* recording = nullptr;
std::string recordingRoot;

// Every state the files pass through: after each change set on disk.
void recordState() {
  Tree now = treeSnapshot(recordingRoot);
  if (recording->states.empty() || recording->states.back() != now) {
    recording->states.push_back(std::move(now));
    recording->callsBefore.push_back(callsCounted());
  }
}

// The session the runs below repeat.
Script (*activeSession)() = editingSession;

int runSession() {
  HeadlessRun run(activeSession());
  const int code = runTalvero();
  return code;
}

}  // namespace

// Runs the active session once to learn its calls and the states at its waits, then once
// with each call failing in turn; returns the final state of the run without faults.
Tree sweepFaults(Books& books) {
  const Tree initial = treeSnapshot(books.root);
  Waits waits;
  waits.states.push_back(initial);
  waits.callsBefore.push_back(0);
  recording = &waits;
  recordingRoot = books.root;
  setCommitObserver(recordState);
  injectFaults(0, Fault::Error);
  EXPECT_EQ(runSession(), 0);
  const long calls = callsCounted();
  stopInjecting();
  setCommitObserver(nullptr);
  waits.states.push_back(treeSnapshot(books.root));  // after the shutdown
  waits.callsBefore.push_back(calls);
  EXPECT_GT(waits.states.size(), 3u);

  // Every call in the long run (TALVERO_FAULT_STRIDE=1); every seventh in the test suite.
  const long step = countFromEnvironment("TALVERO_FAULT_STRIDE", 7);
  long tried = 0;
  long bad = 0;
  for (Fault fault : {Fault::Error, Fault::DiskFull, Fault::Short, Fault::DiskStaysFull}) {
    for (long n = 1 + static_cast<int>(fault); n <= calls; n += step) {
      restoreTree(books.root, initial);
      EXPECT_EQ(::chdir(books.root.c_str()), 0);
      ++tried;
      injectFaults(n, fault);
      const int code = runSession();
      stopInjecting();
      books.restart();
      const Tree now = treeSnapshot(books.root);
      // The states around the failing call: the one before it and the one after. A failure the
      // program rightly shrugs off (a descriptor that would not close after reading) ends the
      // session as usual.
      size_t i = 0;
      while (i + 1 < waits.callsBefore.size() && waits.callsBefore[i + 1] < n) ++i;
      const bool whole = code == 0 ? now == waits.states.back()
                                   : now == waits.states[i] || (i + 1 < waits.states.size() && now == waits.states[i + 1]);
      const bool dosNumber = code == 0 || code == 2 || code == 3 || code == 5 || code == 100 || code == 101 || code == 103;
      // The data check agrees: no rule is broken.
      const bool checked = !damaged(checkInstallation(books.root));
      if (!whole || !dosNumber || !checked) {
        ++bad;
        ADD_FAILURE() << "call " << n << " of " << calls << " failing (" << static_cast<int>(fault)
                      << ") ended with " << code << (whole ? "" : " and left the files in between")
                      << (checked ? "" : "; the data check finds broken rules");
      }
    }
  }
  std::printf("fault injection: %ld calls in the session, %ld failing calls tried, %ld bad outcomes\n", calls, tried,
              bad);
  EXPECT_EQ(bad, 0);
  return waits.states.back();
}

// Runs the active session once to learn the states at its waits, then in child processes
// killed at random instants.
void killAtRandom(Books& books) {
  const Tree initial = treeSnapshot(books.root);
  Waits waits;
  recording = &waits;
  recordingRoot = books.root;
  setCommitObserver(recordState);
  injectFaults(0, Fault::Error);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runSession(), 0);
  const auto runTime = std::chrono::steady_clock::now() - start;
  stopInjecting();
  setCommitObserver(nullptr);
  waits.states.push_back(treeSnapshot(books.root));

  // The child notes in shared memory the furthest state its commits have reached, so the
  // parent knows what was on disk, confirmed, when the kill came.
  auto* confirmedState = static_cast<volatile long*>(
      ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (confirmedState == MAP_FAILED) {
    ADD_FAILURE() << "no shared memory";
    return;
  }
  // State 0 is the files before the session, state i + 1 the i-th recorded one.
  const auto stateIndex = [&](const Tree& tree) -> long {
    if (tree == initial) return 0;
    for (size_t i = 0; i < waits.states.size(); ++i)
      if (waits.states[i] == tree) return static_cast<long>(i) + 1;
    return -1;
  };
  static std::function<long(const Tree&)> indexInChild;
  indexInChild = stateIndex;
  static volatile long* shared = nullptr;
  shared = confirmedState;

  std::mt19937 random(20261223);
  const long runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
  const long kills = countFromEnvironment("TALVERO_KILLS", 40);
  long failures = 0;
  for (long kill = 0; kill < kills; ++kill) {
    restoreTree(books.root, initial);
    EXPECT_EQ(::chdir(books.root.c_str()), 0);
    *confirmedState = 0;
    killAtRandomInstant(
        [] {
          setCommitObserver([] {
            const long index = indexInChild(treeSnapshot(recordingRoot));
            if (index > *shared) *shared = index;
          });
          runSession();
        },
        runMicroseconds * 3 / 2, random);
    const long confirmed = *confirmedState;
    books.restart();
    const long reached = stateIndex(treeSnapshot(books.root));
    if (reached < 0 || reached < confirmed || damaged(checkInstallation(books.root))) {
      ++failures;
      ADD_FAILURE() << "kill " << kill << ": files of state " << reached << ", confirmed " << confirmed;
    }
  }
  ::munmap(const_cast<long*>(confirmedState), sizeof(long));
  std::printf("crash test: %ld kills tried, %ld failures\n", kills, failures);
  EXPECT_EQ(failures, 0);
}

TEST(Robustness, AFailingCallLeavesTheFilesOfAWait) {
  Books books;
  activeSession = editingSession;
  const Tree final = sweepFaults(books);
  // The session did what it says: the transfer's booking and the one taken back from the plan
  // are in the account, the plan is empty again.
  const std::vector<uint8_t>& account = final.at("daten/konto1.dat");
  const std::string accountText(account.begin(), account.end());
  EXPECT_NE(accountText.find("UMBUCHUNG"), std::string::npos);
  EXPECT_NE(accountText.find("MIETE"), std::string::npos);
  EXPECT_EQ(final.at("daten/vorl1.dat").size(), 81u);
}

namespace {

// From the main menu: an account, one booking entered and confirmed, the next one half typed
// when the window is closed.
Script closingSession() {
  Script s;
  s.step = 400;
  s.at(3000);
  s.click(260, 157).click(360, 185).type("giro").key(13).type("100").key(13);
  s.click(200, 122).click(360, 135).click(70, 445);
  s.extended(del).type("3.2.26").key(13).type("miete").key(13).key(13).key(13).key(13).type("400").key(13);
  s.key(13);  // Weiter
  s.extended(del).type("1.2.26").key(13).type("lohn");
  s.closeWindow();
  return s;
}

}  // namespace

TEST(Robustness, AClosedWindowUnderFailingCalls) {
  Books books;
  activeSession = closingSession;
  const Tree final = sweepFaults(books);
  const std::vector<uint8_t>& account = final.at("daten/konto1.dat");
  const std::string accountText(account.begin(), account.end());
  EXPECT_NE(accountText.find("MIETE"), std::string::npos);
  EXPECT_EQ(accountText.find("LOHN"), std::string::npos);
  // The launcher marker is reset.
  const std::vector<uint8_t>& settings = final.at("tv.ini");
  ASSERT_EQ(settings.size(), 5 * SettingsRecordSize);
  SettingsBytes record{};
  std::copy_n(settings.begin() + 4 * SettingsRecordSize, SettingsRecordSize, record.begin());
  EXPECT_EQ(decodeSettingsRecord(record).int3, 0);
  activeSession = editingSession;
}

TEST(Robustness, KilledAtAnyInstantNothingConfirmedIsLost) {
  Books books;
  activeSession = editingSession;
  killAtRandom(books);
}

namespace {

// Books that the start-up adjustment has work in: a booking whose day has come, a monthly
// booking two periods overdue, a planned booking due; and old bookings for the closing.
void prepareDueBooks(const std::string& root) {
  const std::string books = root + "/daten/";
  writeBookingFile(books + "konto1.dat", "GIRO", "100.00", 100,
                   {bookingOf("5.3.25", "ALT", -20), bookingOf("23.10.26", "MIETE", -500, 2),
                    bookingOf("20.12.26", "FAELLIG", 30, 1, 0)},
                   true);
  writeBookingFile(books + "vorl1.dat", "GIRO", "", 0, {bookingOf("1.12.26", "GEPLANT", -12.5)}, false);
  writeBookingFile(books + "ablage1.dat", "", "", 0, {}, false);
  writeBookingFile(books + "konto2.dat", "KASSE", "100.00", 100, {bookingOf("1.1.26", "BAR", 5)}, true);
  writeBookingFile(books + "vorl2.dat", "KASSE", "", 0, {}, false);
  writeBookingFile(books + "ablage2.dat", "", "", 0, {}, false);
  writeSettingsInt3(root + "/tv.ini", 1, 2);
}

// "Ja" to the adjustment and to every due booking; then the closing of account 1 up to the
// month it proposes; then the quit.
Script periodicSession() {
  Script s;
  s.step = 400;
  s.at(3000).key(13);
  for (int i = 0; i < 6; ++i) s.click(245, 350);
  s.click(260, 225).click(150, 122).click(360, 135).key(13).key(13).wait(1000);
  s.click(260, 330).click(320, 220);
  return s;
}

}  // namespace

TEST(Robustness, TheAdjustmentAndTheClosingUnderFailingCalls) {
  Books books;
  try {
    prepareDueBooks(books.root);
  } catch (const FileError& error) {
    FAIL() << fileErrorMessage(error);
  }
  activeSession = periodicSession;
  const Tree final = sweepFaults(books);
  // The session did what it says: the due booking posted, the plan taken over, the series
  // continued, the old booking in the archive.
  const std::vector<uint8_t>& account = final.at("daten/konto1.dat");
  const std::string accountText(account.begin(), account.end());
  EXPECT_NE(accountText.find("GEPLANT"), std::string::npos);
  EXPECT_GT(account.size(), 5u * 81);
  const std::vector<uint8_t>& archive = final.at("daten/ablage1.dat");
  EXPECT_NE(std::string(archive.begin(), archive.end()).find("ALT"), std::string::npos);
  activeSession = editingSession;
}

TEST(Robustness, TheAdjustmentAndTheClosingKilledAtAnyInstant) {
  Books books;
  prepareDueBooks(books.root);
  activeSession = periodicSession;
  killAtRandom(books);
  activeSession = editingSession;
}

namespace {

// "Nein" to the adjustment; the bookings report of both accounts to disk; the yearly
// report of 2026 to the printer, which is not there ("OK" to its box), then to disk; the
// bookings report of account 1 for 2026 over the first; the balance screen with its totals;
// then the quit.
Script reportSession() {
  Script s;
  s.step = 400;
  s.at(3000).key(27);
  s.click(260, 262).click(260, 157).click(150, 122).click(150, 134).click(360, 135).click(250, 192).type("0\r");
  s.click(260, 262).click(260, 192).type("26\r").click(360, 185).click(360, 135).click(250, 157).key(13);
  s.click(250, 192);
  s.click(260, 262).click(260, 157).click(150, 122).click(360, 135).click(250, 192).type("01.26\r12.26\r");
  s.click(260, 192).click(150, 122).click(360, 135).click(350, 375).key(13).click(470, 375);
  s.click(260, 330).click(320, 220);
  return s;
}

void prepareReportBooks(const std::string& root) {
  prepareDueBooks(root);
  writeFileBytes(root + "/buchungen.txt", {'a', 'l', 't'});
}

// No lp on PATH while it lives, so "Drucker" fails without a file anywhere.
struct NoPrinter {
  explicit NoPrinter(const std::string& root) : oldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", (root + "/nowhere").c_str(), 1);
  }
  ~NoPrinter() { ::setenv("PATH", oldPath.c_str(), 1); }
  NoPrinter(const NoPrinter&) = delete;
  NoPrinter& operator=(const NoPrinter&) = delete;
  std::string oldPath;
};

std::string treeText(const Tree& tree, const std::string& name) {
  const auto file = tree.find(name);
  return file == tree.end() ? std::string() : std::string(file->second.begin(), file->second.end());
}

}  // namespace

TEST(Robustness, TheReportsUnderFailingCalls) {
  Books books;
  prepareReportBooks(books.root);
  const NoPrinter noPrinter(books.root);
  activeSession = reportSession;
  const Tree final = sweepFaults(books);
  // The session did what it says: the second bookings report replaced the first, which
  // replaced the old file; the yearly report is there.
  const std::string bookings = treeText(final, "buchungen.txt");
  EXPECT_NE(bookings.find("Zeitraum : 01.26 bis 12.26 :\r\n"), std::string::npos);
  EXPECT_EQ(bookings.find("KASSE"), std::string::npos);
  EXPECT_NE(treeText(final, "bilanz.txt").find("Konten - Bilanzjahr 2026\r\n"), std::string::npos);
  activeSession = editingSession;
}

TEST(Robustness, TheReportsKilledAtAnyInstant) {
  Books books;
  prepareReportBooks(books.root);
  const NoPrinter noPrinter(books.root);
  activeSession = reportSession;
  killAtRandom(books);
  activeSession = editingSession;
}
