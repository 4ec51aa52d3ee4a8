// Seeded random keys and clicks from the main menu on: whatever is typed and clicked, the
// program never crashes and every file keeps its rules at every input wait that changed one.
// The test suite takes a short run; TALVERO_MONKEY_STEPS=10000 takes the long one, and
// TALVERO_MONKEY_SEED another sequence of input. The first violation is printed with the step
// that led to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "accounts/datacheck.hpp"
#include "platform/input.hpp"
#include "shell/mainsequence.hpp"
#include "store/changeset.hpp"
#include "store/recordfile.hpp"
#include "store/settings.hpp"
#include "support/fakeprinter.hpp"
#include "support/faultinjection.hpp"
#include "support/headless.hpp"
#include "support/tempdir.hpp"

namespace {

std::string monkeyRoot;
std::map<std::string, std::vector<uint8_t>> lastChecked;
long checks = 0;
long violations = 0;

// The file calls are counted (none fails), so a wait after which nothing was written costs
// nothing.
long changesChecked = -1;

// Each random step's first event in the whole script and what it was, so a violation can
// name the step whose input came last.
struct Step {
  size_t firstEvent;
  std::string what;
};
std::vector<Step> stepsTaken;
size_t eventsTotal = 0;
const HeadlessBackend* running = nullptr;
bool firstViolationShown = false;

void showFirstViolation(const Finding& finding) {
  if (firstViolationShown) return;
  firstViolationShown = true;
  const size_t consumed = running != nullptr ? eventsTotal - running->script.size() : 0;
  size_t step = 0;
  while (step + 1 < stepsTaken.size() && stepsTaken[step + 1].firstEvent < consumed) ++step;
  std::printf("monkey: first violation after step %zu of %zu (%s): %s\n", step + 1, stepsTaken.size(),
              stepsTaken.empty() ? "" : stepsTaken[step].what.c_str(), findingLine(finding).c_str());
}

void commitAndCheck() {
  commitAtInputWait();
  if (changesCounted() == changesChecked) return;
  changesChecked = changesCounted();
  auto now = treeSnapshot(monkeyRoot);
  if (now == lastChecked) return;
  lastChecked = std::move(now);
  ++checks;
  for (const Finding& finding : checkInstallation(monkeyRoot)) {
    ++violations;
    showFirstViolation(finding);
    ADD_FAILURE() << findingLine(finding);
  }
}

// Where the screens have something to hit: menu rows, the overview's list and buttons, the
// editor's rows and buttons, dialog buttons, the date corner, the balance screen's buttons.
const int hotSpots[][2] = {{260, 157}, {260, 192}, {260, 227}, {260, 262}, {260, 297}, {260, 332}, {200, 122},
                           {200, 134}, {200, 146}, {360, 135}, {360, 185}, {360, 235}, {360, 285}, {360, 335},
                           {70, 445},  {190, 445}, {310, 445}, {430, 445}, {580, 425}, {580, 460}, {500, 372},
                           {300, 95},  {300, 135}, {300, 175}, {300, 335}, {232, 220}, {320, 220}, {270, 365},
                           {370, 365}, {240, 265}, {360, 265}, {230, 175}, {330, 175}, {590, 15},
                           {140, 375}, {250, 375}, {350, 375}, {470, 375}};

Script randomSteps(std::mt19937& random, int steps) {
  static const std::string keys = "0123456789.,-abcmieteGIROlohn   \r\r\r\r\r\r\b\b\x1b";
  static const int scans[] = {72, 80, 75, 77, 83, 71, 79};
  Script s;
  s.step = 150;
  s.at(2000);  // past the fade-in
  std::uniform_int_distribution<int> percent(0, 99);
  stepsTaken.clear();
  for (int i = 0; i < steps; ++i) {
    const size_t first = s.events.size();
    const int kind = percent(random);
    std::string what;
    // Now and then a few steps as a person would take them, so the monkey gets deep enough.
    if (kind < 3) {
      const std::string opening = std::to_string(percent(random));
      s.click(260, 157).click(360, 185).type("konto").key(13).type(opening).key(13);
      what = "new account, opening balance " + opening;
    } else if (kind < 6) {
      const int row = 1 + percent(random) % 3;
      s.click(200, 110 + 12 * row).click(360, 135);
      what = "account row " + std::to_string(row) + ", Bearbeiten";
    } else if (kind < 10) {
      const std::string date = std::to_string(1 + percent(random) % 28) + ".1.26";
      std::string amount = std::to_string(percent(random));
      // Now and then with a fraction of a cent, which the form must not store.
      if (percent(random) < 25) amount += ",00" + std::to_string(percent(random) % 10);
      const int last = percent(random) < 50 ? 13 : 27;
      s.click(70, 445).extended(83).type(date).key(13).type("x").key(13).key(13).key(13).type(amount).key(13).key(last);
      what = "new booking " + date + " " + amount + (last == 13 ? ", Weiter" : ", Abbruch");
    } else if (kind < 45) {
      const char key = keys[static_cast<size_t>(percent(random)) % keys.size()];
      s.key(static_cast<unsigned char>(key));
      what = "key " + std::to_string(static_cast<unsigned char>(key));
    } else if (kind < 55) {
      const int scan = scans[percent(random) % 7];
      s.extended(scan);
      what = "extended key " + std::to_string(scan);
    } else if (kind < 85) {
      const auto& spot = hotSpots[static_cast<size_t>(percent(random)) % std::size(hotSpots)];
      const int button = percent(random) < 85 ? 1 : 2;
      s.click(spot[0], spot[1], button);
      what = "click " + std::to_string(button) + " at " + std::to_string(spot[0]) + "," + std::to_string(spot[1]);
    } else {
      const int x = percent(random) * 640 / 100;
      const int y = percent(random) * 480 / 100;
      const int button = percent(random) < 80 ? 1 : 2;
      s.click(x, y, button);
      what = "click " + std::to_string(button) + " at " + std::to_string(x) + "," + std::to_string(y);
    }
    stepsTaken.push_back({first, what});
  }
  return s;
}

}  // namespace

TEST(Monkey, RandomInputKeepsEveryFileWhole) {
  const int steps = static_cast<int>(countFromEnvironment("TALVERO_MONKEY_STEPS", 1500));
  ScratchDir dir;
  monkeyRoot = dir.path.substr(0, dir.path.size() - 1);
  installInto(monkeyRoot);
  // Reports sent to "Drucker" go nowhere.
  FakePrinter printer(dir.path, 0);
  lastChecked.clear();
  changesChecked = -1;
  checks = violations = 0;
  injectFaults(0, Fault::Error);
  const long seed = countFromEnvironment("TALVERO_MONKEY_SEED", 7);
  firstViolationShown = false;
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  int runs = 0;
  // The program quits now and then ("Beenden", "Ja"); it is started again on the same books
  // with the rest of the input.
  std::deque<ScriptedEvent> pending;
  {
    const Script all = randomSteps(random, steps);
    pending.assign(all.events.begin(), all.events.end());
    eventsTotal = all.events.size();
  }
  while (!pending.empty()) {
    EXPECT_EQ(::chdir(monkeyRoot.c_str()), 0);
    writeSettingsInt3("tv.ini", 4, LauncherMarker);
    Script rest;
    const uint32_t shift = pending.front().at > 2000 ? pending.front().at - 2000 : 0;
    for (ScriptedEvent event : pending) {
      event.at -= shift;
      rest.events.push_back(event);
    }
    HeadlessRun run(rest);
    setInputWaitHook(commitAndCheck);
    running = &run.backend;
    try {
      EXPECT_EQ(runTalvero(), 0);
    } catch (const ScriptEnded&) {
    }
    pending = run.backend.script;
    running = nullptr;
    ++runs;
  }
  stopInjecting();
  EXPECT_EQ(::chdir(monkeyRoot.c_str()), 0);
  discardChanges();
  for (const Finding& finding : checkInstallation(monkeyRoot)) {
    ++violations;
    showFirstViolation(finding);
    ADD_FAILURE() << findingLine(finding);
  }
  std::printf("monkey: seed %ld, %d steps in %d runs, %ld checks of changed files, %ld violations\n", seed, steps,
              runs, checks, violations);
  EXPECT_EQ(violations, 0);
  EXPECT_GT(checks, 5);
}
