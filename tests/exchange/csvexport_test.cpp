// The CSV's two forms field by field: RFC 4180 ("," and a decimal point) and the form German
// spreadsheets open (";", a decimal comma, a byte order mark), both with CR LF, each quoting
// around its own separator, and the same guard against formulas.
#include "exchange/csvexport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/books.hpp"

namespace {

// One account named `name` holding one booking of `amount`, as each form writes its row.
std::string rowOf(const std::string& name, double amount, const CsvForm& form) {
  // The header ends at the first CR LF and holds none itself, so what follows is the one row with
  // its own CR LF. Cutting there also drops the byte order mark of the German form.
  ExportedAccount account;
  account.number = 1;
  account.name = name;
  account.bookings.push_back({1, false, 1, bookingOf("01.02.26", "A", amount), 2026, 2, 1, "2026-02-01", false});
  const std::string csv = csvText({account}, form);
  const size_t header = csv.find("\r\n") + 2;
  return csv.substr(header);
}

TEST(CsvExport, EachFormQuotesForItsOwnSeparatorAndGuardsFormulas) {
  struct Case {
    const char* text;
    const char* plain;
    const char* german;
  };
  // The guard looks at the first character only, so "A=1" stays bare, and it comes before the
  // quoting: "-;X" becomes '-;X, which needs quotes only where ";" separates. A leading CR gets
  // both, as a line break is quoted in either form, while a tab gets the apostrophe alone.
  const std::vector<Case> cases = {
      {"GIRO", "GIRO", "GIRO"},
      {"", "", ""},
      {"A,B", "\"A,B\"", "A,B"},
      {"A;B", "A;B", "\"A;B\""},
      {"SAGT \"JA\"", "\"SAGT \"\"JA\"\"\"", "\"SAGT \"\"JA\"\"\""},
      {"A\nB", "\"A\nB\"", "\"A\nB\""},
      {"A\rB", "\"A\rB\"", "\"A\rB\""},
      {"=1+1", "'=1+1", "'=1+1"},
      {"+49", "'+49", "'+49"},
      {"@X", "'@X", "'@X"},
      {"\tX", "'\tX", "'\tX"},
      {"\rX", "\"'\rX\"", "\"'\rX\""},
      {"-;X", "'-;X", "\"'-;X\""},
      {"-,X", "\"'-,X\"", "'-,X"},
      {"A=1", "A=1", "A=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The amount starts with a minus and still gets no apostrophe: the guard is for texts, and
    // -1.50 must stay a number.
    EXPECT_EQ(rowOf(c.text, -1.5, Rfc4180Csv),
              std::string("1,") + c.plain + ",2026-02-01,A,MEMO,einmalig,-1.50,1,0,01.02.26\r\n");
    EXPECT_EQ(rowOf(c.text, -1.5, GermanSpreadsheetCsv),
              std::string("1;") + c.german + ";2026-02-01;A;MEMO;einmalig;-1,50;1;0;01.02.26\r\n");
  }
}

TEST(CsvExport, AmountsHaveTheDecimalMarkOfTheFormAndNoThousandsMark) {
  struct Case {
    double amount;
    const char* plain;
    const char* german;
  };
  // Amounts are rounded to cents before the sign is written: -0.004 is 0.00 without a minus,
  // -0.005 is -0.01. The last value is 2 to the power of 53, written out in full with no exponent.
  const std::vector<Case> cases = {
      {-1234.56, "-1234.56", "-1234,56"},       {1234567.89, "1234567.89", "1234567,89"},
      {0, "0.00", "0,00"},                      {-0.004, "0.00", "0,00"},
      {0.005, "0.01", "0,01"},                  {-0.005, "-0.01", "-0,01"},
      {12345678.9, "12345678.90", "12345678,90"}, {9007199254740992.0, "9007199254740992.00", "9007199254740992,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(rowOf("G", c.amount, Rfc4180Csv), std::string("1,G,2026-02-01,A,MEMO,einmalig,") + c.plain + ",1,0,01.02.26\r\n");
    EXPECT_EQ(rowOf("G", c.amount, GermanSpreadsheetCsv),
              std::string("1;G;2026-02-01;A;MEMO;einmalig;") + c.german + ";1;0;01.02.26\r\n");
  }
}

// With no accounts the header still comes out, and leaving out the form means RFC 4180. The byte
// order mark belongs to the German form alone.
TEST(CsvExport, TheGermanFormOpensWithAByteOrderMarkAndItsHeader) {
  const std::string header = "Konto,Kontoname,Datum,Empf\xC3\xA4nger,Memo,H\xC3\xA4ufigkeit,Betrag,Gebucht,Ablage,Datumstext\r\n";
  EXPECT_EQ(csvText({}, Rfc4180Csv), header);
  EXPECT_EQ(csvText({}), header);
  EXPECT_EQ(csvText({}, GermanSpreadsheetCsv),
            "\xEF\xBB\xBFKonto;Kontoname;Datum;Empf\xC3\xA4nger;Memo;H\xC3\xA4ufigkeit;Betrag;Gebucht;Ablage;Datumstext\r\n");
}

}  // namespace
