// Reading a statement file whole under failing calls: each failure is a refusal naming the file
// and the reason, or the whole text where every byte was read before it; no descriptor is left open.
#include "exchange/statementfile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "exchange/statement.hpp"
#include "store/oscalls.hpp"
#include "support/faultinjection.hpp"
#include "support/tempdir.hpp"

namespace {

// The lowest descriptor free: the same before and after a read that closes what it opened.
int freeDescriptor() {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(probe);
  return probe;
}

TEST(StatementFile, EachFailingCallIsARefusalOrTheWholeText) {
  const ScratchDir scratch;
  const std::string text = "Buchungstag;Betrag\n01.03.2026;-12,50\n";
  writeFileBytes("konto.csv", std::vector<uint8_t>(text.begin(), text.end()));
  const int descriptor = freeDescriptor();
  injectFaults(0, Fault::Error);
  EXPECT_EQ(fileText("konto.csv", "auszug.csv"), text);
  // open, fstat, the read of the bytes, the read that finds the end, close.
  ASSERT_EQ(callsCounted(), 5);
  osCalls = realOsCalls();

  const std::string unreadable = std::string("l\xC3\xA4sst sich nicht lesen: ") + std::strerror(EIO);
  struct Case {
    Fault fault;
    long call;
    std::string refusal;  // empty: the whole text
  };
  const std::vector<Case> cases = {
      {Fault::Error, 1, unreadable},
      {Fault::Error, 2, unreadable},
      {Fault::Error, 3, unreadable},
      {Fault::Error, 4, unreadable},
      // Every byte is read by then, and the descriptor is gone all the same.
      {Fault::Error, 5, ""},
      // Short: a read moves nothing, any other call fails with EIO.
      {Fault::Short, 1, unreadable},
      {Fault::Short, 2, unreadable},
      // A read that ends before the size the file had: cut while it was read, not the whole.
      {Fault::Short, 3, "wurde beim Lesen k\xC3\xBCrzer; bitte noch einmal einlesen, wenn sie fertig geschrieben ist"},
      // After the last byte a read moving nothing is the end of the file it finds anyway.
      {Fault::Short, 4, ""},
      {Fault::Short, 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("call " + std::to_string(c.call) + (c.fault == Fault::Short ? " moving nothing" : " failing"));
    injectFaults(c.call, c.fault);
    std::string read;
    std::optional<StatementError> refused;
    try {
      read = fileText("konto.csv", "auszug.csv");
    } catch (const StatementError& error) {
      refused = error;
    }
    osCalls = realOsCalls();
    EXPECT_EQ(freeDescriptor(), descriptor);
    if (c.refusal.empty()) {
      EXPECT_FALSE(refused.has_value());
      EXPECT_EQ(read, text);
    } else {
      ASSERT_TRUE(refused.has_value());
      EXPECT_EQ(statementErrorLine(*refused), "auszug.csv: " + c.refusal);
    }
  }
}

}  // namespace
