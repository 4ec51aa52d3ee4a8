// Changes are atomic: a failed call at any instant of an operation leaves every file as it
// was before the operation or as it is after it, once the next start has completed what a
// journal names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "accounts/bookingfile.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/durablewrite.hpp"
#include "store/fileerror.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"
#include "support/faultinjection.hpp"
#include "support/filemodes.hpp"
#include "support/tempdir.hpp"

namespace {

using Tree = std::map<std::string, std::vector<uint8_t>>;

struct Installation {
  ScratchDir dir;
  std::string root;
  Installation() {
    root = dir.path.substr(0, dir.path.size() - 1);
    installInto(root);
    InstallPath = dir.path;
    enterDataDirectory();
  }
  // What the next start does first.
  void restart() {
    discardChanges();
    stopInjecting();
    completeJournals(InstallPath);
    enterDataDirectory();
  }
};

void addBookings(const std::string& name) {
  BookingFile file = openBookingFile(name);
  for (int i = 0; i < 3; ++i) {
    BookingRecord b;
    b.date = std::to_string(3 - i) + ".2.26";
    b.payee = "EMPF\x8eNGER";
    b.amount = 10.5 * (i + 1);
    insertByDate(file, b, readRecord(file, 0).number);
  }
  closeFile(file);
}

using Operations = std::vector<std::pair<const char*, std::function<void()>>>;

// The symbolic links below `dir`.
std::set<std::string> linksBelow(const std::string& dir) {
  std::set<std::string> links;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_symlink()) links.insert(entry.path().string());
  return links;
}

// Runs each operation in turn, once with each of its calls failing, and once with the disk
// full from each call on (the next start finds room again); after the next start the files
// must be as before the operation or as after it, and every link still a link.
// Answers the bad outcomes.
long sweepOperations(Installation& install, const Operations& operations) {
  const std::set<std::string> links = linksBelow(install.root);
  long tried = 0;
  long bad = 0;
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    const Tree before = treeSnapshot(install.root);
    // A run without faults counts the calls and gives the state after.
    injectFaults(0, Fault::Error);
    operation();
    const long calls = callsCounted();
    stopInjecting();
    const Tree after = treeSnapshot(install.root);
    EXPECT_NE(before, after);
    EXPECT_EQ(linksBelow(install.root), links);
    for (Fault fault : {Fault::Error, Fault::DiskFull, Fault::Short, Fault::DiskStaysFull}) {
      for (long n = 1; n <= calls; ++n) {
        restoreTree(install.root, before);
        enterDataDirectory();

        ++tried;
        injectFaults(n, fault);
        bool failed = false;
        try {
          operation();
        } catch (const FileError& error) {
          failed = true;
          EXPECT_TRUE(error.code == 2 || error.code == 3 || error.code == 5 || error.code == 100 ||
                      error.code == 101 || error.code == 103)
              << error.code;
        }
        install.restart();
        const Tree now = treeSnapshot(install.root);
        const bool whole = (now == after || (failed && now == before)) && linksBelow(install.root) == links;
        if (!whole) {
          ++bad;
          ADD_FAILURE() << "call " << n << " of " << calls << " failing (" << static_cast<int>(fault)
                        << ") left the files in between";
        }
        EXPECT_FALSE(pathExists(install.root + "/daten/" + JournalName));
      }
    }
    // Go on from the state after.
    restoreTree(install.root, after);
    enterDataDirectory();
  }
  std::printf("fault injection: %ld failing calls tried, %ld bad outcomes\n", tried, bad);
  return bad;
}

}  // namespace

TEST(ChangeSet, AFailureAtAnyCallLeavesBeforeOrAfter) {
  const Operations operations = {
      {"create account 1", [] { createAccount("EINS", "100.00", 100); }},
      {"create account 2", [] { createAccount("ZWEI", "-5.00", -5); }},
      {"create account 3", [] { createAccount("DREI", ".00", 0); }},
      {"bookings into account 1", [] { addBookings("konto1.dat"); }},
      {"bookings into account 3", [] { addBookings("konto3.dat"); }},
      {"backup copies", [] { backupAccount(1); }},
      {"delete account 2 of 3", [] { deleteAccount(2); }},
      {"the launcher's marker", [] {
         leaveDataDirectory();
         writeSettingsInt3(SettingsFileName, 4, LauncherMarker);
         enterDataDirectory();
       }},
      {"delete the last account", [] { deleteAccount(2); }},
  };
  Installation install;
  EXPECT_EQ(sweepOperations(install, operations), 0);
}

// Books kept elsewhere through symbolic links: konto1.dat links (relatively) and vorl1.dat
// (absolutely) to files in another directory. A change, alone or with other files in one
// change set, lands in the link's target, and the link stays a link, whatever call fails.
TEST(ChangeSet, AFailureAtAnyCallLeavesALinkedFileALinkBeforeOrAfter) {
  Installation install;
  createAccount("EINS", "100.00", 100);
  createAccount("ZWEI", "-5.00", -5);
  const std::string elsewhere = install.root + "/anderswo";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::rename("konto1.dat", elsewhere + "/konto1.dat");
  std::filesystem::create_symlink("../anderswo/konto1.dat", "konto1.dat");
  std::filesystem::rename("vorl1.dat", elsewhere + "/vorl1.dat");
  std::filesystem::create_symlink(elsewhere + "/vorl1.dat", "vorl1.dat");
  const Operations operations = {
      {"bookings into linked account 1", [] { addBookings("konto1.dat"); }},
      {"linked and plain files in one change set",
       [] {
         ChangeSet change;
         addBookings("konto1.dat");
         addBookings("vorl1.dat");
         addBookings("konto2.dat");
         change.commit();
       }},
      {"backup copies of linked files", [] { backupAccount(1); }},
  };
  EXPECT_EQ(sweepOperations(install, operations), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("konto1.dat"));
  EXPECT_TRUE(std::filesystem::is_symlink("vorl1.dat"));
  EXPECT_FALSE(std::filesystem::is_symlink("konto1.bak"));
  BookingFile file = openBookingFile(elsewhere + "/konto1.dat");
  EXPECT_EQ(readRecord(file, 0).number, 6);
  closeFile(file);
  EXPECT_FALSE(pathExists(elsewhere + "/konto1.dat~"));
}

// A crash between the renames of a change set: the journal names the rest, and the next
// start completes it, once or twice alike.
TEST(ChangeSet, AJournalLeftBehindIsCompleted) {
  Installation install;
  createAccount("EINS", "1.00", 1);
  createAccount("ZWEI", "2.00", 2);
  createAccount("DREI", "3.00", 3);
  const Tree before = treeSnapshot(install.root);
  failRename(3);  // the journal stays, some files are renamed, some are not
  EXPECT_THROW(deleteAccount(1), FileError);
  stopInjecting();
  EXPECT_TRUE(pathExists(install.root + "/daten/" + JournalName));
  EXPECT_NE(treeSnapshot(install.root), before);
  install.restart();
  const Tree completed = treeSnapshot(install.root);
  EXPECT_FALSE(pathExists(install.root + "/daten/" + JournalName));
  EXPECT_EQ(countAccounts(), (std::vector<std::string>{"ZWEI", "DREI"}));
  EXPECT_EQ(completed.at("daten/konto1.dat"), before.at("daten/konto2.dat"));
  EXPECT_EQ(completed.at("daten/ablage2.dat"), before.at("daten/ablage3.dat"));
  EXPECT_EQ(completed.count("daten/konto3.dat"), 0u);
  install.restart();
  EXPECT_EQ(treeSnapshot(install.root), completed);
}

// The completion at the start fails at any of its calls: the journal stays for the start after
// it, which completes the change as one without the failure does.
TEST(ChangeSet, AFailureWhileCompletingAJournalLeavesItForTheNextStart) {
  Installation install;
  createAccount("EINS", "1.00", 1);
  createAccount("ZWEI", "2.00", 2);
  createAccount("DREI", "3.00", 3);
  failRename(3);  // the journal stays, some files are renamed, some are not
  EXPECT_THROW(deleteAccount(1), FileError);
  stopInjecting();
  discardChanges();
  // Every file as the crash left it, its temporary files included.
  Tree crashed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(install.root))
    if (entry.is_regular_file())
      crashed[std::filesystem::relative(entry.path(), install.root).string()] = fileBytes(entry.path().string());
  injectFaults(0, Fault::Error);
  EXPECT_TRUE(completeJournals(InstallPath));
  const long calls = callsCounted();
  stopInjecting();
  const Tree completed = treeSnapshot(install.root);
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE(n);
    restoreTree(install.root, crashed);
    injectFaults(n, Fault::Error);
    try {
      completeJournals(InstallPath);
    } catch (const FileError&) {
    }
    stopInjecting();
    completeJournals(InstallPath);
    EXPECT_EQ(treeSnapshot(install.root), completed);
    EXPECT_FALSE(pathExists(install.root + "/daten/" + JournalName));
  }
}

namespace {

// A change of the books under a umask, files given their modes first, and the modes on disk
// after (paths from the data directory).
struct ModeCase {
  const char* name;
  mode_t umask;
  std::function<void()> prepare;
  std::function<void()> change;
  std::vector<std::pair<std::string, mode_t>> after;
  bool journaled = false;  // a change of several files
};

// Account 1 kept elsewhere, its file at `mode`, the data directory's konto1.dat a link to it.
void linkAccountOneElsewhere(mode_t mode) {
  std::filesystem::create_directory("../anderswo");
  std::filesystem::rename("konto1.dat", "../anderswo/konto1.dat");
  std::filesystem::create_symlink("../anderswo/konto1.dat", "konto1.dat");
  setMode("../anderswo/konto1.dat", mode);
}

}  // namespace

// A replaced file keeps its mode, a link's target its own; a new file follows the umask.
// Every file is born no more open than it ends, and the journal no more open than any file
// of its change.
TEST(ChangeSet, AReplacedFileKeepsItsModeAndANewOneFollowsTheUmask) {
  const std::vector<ModeCase> cases = {
      {"an account file at 0600", 022, [] { setMode("konto1.dat", 0600); }, [] { addBookings("konto1.dat"); },
       {{"konto1.dat", 0600}}},
      {"at 0640 under umask 077", 077, [] { setMode("konto1.dat", 0640); }, [] { addBookings("konto1.dat"); },
       {{"konto1.dat", 0640}}},
      {"read-only, changed all the same", 022, [] { setMode("konto1.dat", 0444); }, [] { addBookings("konto1.dat"); },
       {{"konto1.dat", 0444}}},
      {"a link to a file at 0600", 022, [] { linkAccountOneElsewhere(0600); }, [] { addBookings("konto1.dat"); },
       {{"../anderswo/konto1.dat", 0600}}},
      {"new files under umask 077", 077, [] {}, [] { createAccount("DREI", ".00", 0); },
       {{"konto3.dat", 0600}, {"vorl3.dat", 0600}, {"ablage3.dat", 0600}}, true},
      {"new files under umask 022", 022, [] {}, [] { createAccount("DREI", ".00", 0); },
       {{"konto3.dat", 0644}, {"vorl3.dat", 0644}, {"ablage3.dat", 0644}}, true},
      {"new files under umask 002", 002, [] {}, [] { createAccount("DREI", ".00", 0); },
       {{"konto3.dat", 0664}, {"vorl3.dat", 0664}, {"ablage3.dat", 0664}}, true},
      {"the journal of files at 0600 and 0640", 022,
       [] {
         setMode("konto1.dat", 0600);
         setMode("konto2.dat", 0640);
       },
       [] {
         ChangeSet change;
         addBookings("konto1.dat");
         addBookings("konto2.dat");
         change.commit();
       },
       {{"konto1.dat", 0600}, {"konto2.dat", 0640}}, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Installation install;
    createAccount("EINS", "100.00", 100);
    createAccount("ZWEI", "-5.00", -5);
    c.prepare();
    const std::set<std::string> links = linksBelow(install.root);
    const Tree before = treeSnapshot(install.root);
    {
      const UmaskFor mask(c.umask);
      recordCreations();
      c.change();
      stopInjecting();
    }
    EXPECT_NE(treeSnapshot(install.root), before);
    EXPECT_EQ(linksBelow(install.root), links);
    for (const auto& [path, mode] : c.after) EXPECT_EQ(octal(modeOf(path)), octal(mode)) << path;
    ASSERT_FALSE(creations().empty());
    EXPECT_EQ(bornMoreOpenThanTheyEnd(), std::vector<std::string>{});
    int journals = 0;
    for (const auto& [temporary, born] : creations()) {
      if (pathExists(temporary.substr(0, temporary.size() - 1))) continue;
      EXPECT_EQ(baseName(temporary), temporaryPathOf(JournalName));
      ++journals;
      for (const auto& [path, mode] : c.after) EXPECT_EQ(moreOpenThan(born, mode), "") << temporary << " " << path;
    }
    EXPECT_EQ(journals, c.journaled ? 1 : 0);
  }
}
