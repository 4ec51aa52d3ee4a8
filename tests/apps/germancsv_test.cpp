// talvero-export --format csv-de read back by the rules of that form (a byte order mark, ";"
// between fields, CR LF after each row, quotes as RFC 4180 has them, amounts with a decimal
// comma) gives every booking on disk, its amount to the cent; the plain CSV keeps its bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reports/reportoutput.hpp"
#include "store/recordfile.hpp"
#include "store/records.hpp"
#include "support/books.hpp"
#include "support/programrun.hpp"
#include "support/tempdir.hpp"

namespace {

const std::string Export = std::string(TALVERO_BIN_DIR) + "/talvero-export";

using Row = std::vector<std::string>;

// Texts a German spreadsheet must not split or take for a formula, a thousand and more, cents
// that round, every frequency, a booking not yet posted and an archive.
struct GermanBooks {
  LaunchedInstallation books{{{"GIRO; PRIVAT", "1000.00", 1000}, {"SPAR, \"EXTRA\"", "0.00", 0}, {"=KASSE", "5.00", 5}}};
  std::string root = books.dir.path.substr(0, books.dir.path.size() - 1);
  GermanBooks() {
    BookingRecord quoted = bookingOf("15.01.25", "M\x9aLLER & S\x99HNE", 2000);
    quoted.memo = "SAGT \"HALLO\"; DU";
    writeBookingFile("konto1.dat", "GIRO; PRIVAT", "1000.00", 1000,
                     {bookingOf("05.01.25", "MIETE; WARM", -1234.56, 2), quoted,
                      bookingOf("01.03.25", "+49 TELEFON", -0.5, 3), bookingOf("01.07.25", "@HOME", 12345678.9, 4),
                      bookingOf("01.12.25", "BEITRAG", -99.99, 5), bookingOf("05.01.27", "MIETE", -1234.56, 2, 0)},
                     true);
    writeBookingFile("konto2.dat", "SPAR, \"EXTRA\"", "0.00", 0,
                     {bookingOf("31.12.25", "ZINSEN", 0.01), bookingOf("01.02.26", "-2+3", -0.004)}, true);
    writeBookingFile("konto3.dat", "=KASSE", "5.00", 5, {bookingOf("01.01.26", "KAFFEE", -3.2)}, true);
    writeBookingFile("ablage3.dat", "", "", 0,
                     {bookingOf("01.06.20", "ALT", -20), bookingOf("01.07.20", "ALT", 15),
                      bookingOf("01.08.20", "OFFEN", -7, 1, 0)},
                     false);
  }
};

// The rows of a CSV text by the rules of its form, reading nothing into the fields: `separator`
// between them, CR LF after every row, a field in quotes may hold anything, a quote doubled.
// False, with `why`, for anything else: a quote inside an unquoted field, a lone CR or LF.
bool readRows(const std::string& text, char separator, std::vector<Row>& rows, std::string& why) {
  rows.clear();
  Row row;
  std::string field;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return why = "a quote left open", false;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') ++i;
          else break;
        }
        field += text[i];
      }
      ++i;
    } else {
      for (; i < text.size() && text[i] != separator && text[i] != '\r' && text[i] != '\n'; ++i) {
        if (text[i] == '"') return why = "a quote inside an unquoted field at byte " + std::to_string(i), false;
        field += text[i];
      }
    }
    if (i == text.size()) return why = "the last row has no CR LF", false;
    row.push_back(field);
    field.clear();
    if (text[i] == separator) {
      ++i;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) return why = "a line end other than CR LF at byte " + std::to_string(i), false;
    i += 2;
    rows.push_back(row);
    row.clear();
  }
  return true;
}

// "-1234,56" in cents; false for anything else, a decimal point, a thousands mark or a
// typographic minus among them.
bool germanCents(const std::string& text, long long& cents) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(negative ? 1 : 0);
  const size_t comma = digits.find(',');
  if (comma == std::string::npos || comma == 0 || digits.size() - comma != 3) return false;
  const std::string whole = digits.substr(0, comma) + digits.substr(comma + 1);
  if (whole.find_first_not_of("0123456789") != std::string::npos) return false;
  cents = std::stoll(whole) * (negative ? -1 : 1);
  return true;
}

// A text as the export writes it: a "'" in front of what a spreadsheet takes for a formula.
std::string guarded(const std::string& utf8) {
  return !utf8.empty() && std::string("=+-@\t\r").find(utf8[0]) != std::string::npos ? "'" + utf8 : utf8;
}

std::string isoDate(const std::string& ddmmyy) {
  const int year = std::stoi(ddmmyy.substr(6, 2));
  return std::to_string(year < 80 ? 2000 + year : 1900 + year) + "-" + ddmmyy.substr(3, 2) + "-" + ddmmyy.substr(0, 2);
}

// Every booking on disk as its row (the amount in cents), account by account, its file and
// then its archive, as the export with --archive gives them.
std::vector<Row> rowsOnDisk(const std::vector<std::string>& names) {
  std::vector<Row> rows;
  for (size_t n = 1; n <= names.size(); ++n)
    for (const bool archived : {false, true}) {
      BookingFile file = openBookingFile((archived ? "ablage" : "konto") + std::to_string(n) + ".dat");
      const int count = readRecord(file, 0).number;
      for (int k = 1; k <= count; ++k) {
        const BookingRecord b = readRecord(file, k);
        rows.push_back({std::to_string(n), guarded(names[n - 1]), isoDate(b.date), guarded(cp437ToUtf8(b.payee)),
                        guarded(cp437ToUtf8(b.memo)), cp437ToUtf8(FrequencyNames[static_cast<size_t>(b.frequency)]),
                        std::to_string(std::llround(b.amount * 100)), std::to_string(b.posted), archived ? "1" : "0",
                        b.date});
      }
      closeFile(file);
    }
  return rows;
}

const Row Header{"Konto", "Kontoname",  "Datum",   "Empf\xC3\xA4nger", "Memo",
                 "H\xC3\xA4ufigkeit", "Betrag", "Gebucht", "Ablage",           "Datumstext"};

TEST(GermanCsv, ReadBackByItsRulesItGivesEveryBookingOnDiskToTheCent) {
  GermanBooks books;
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "-o" : "standard output");
    std::vector<std::string> arguments{"--format", "csv-de", "--archive", books.root};
    if (toFile) arguments.insert(arguments.begin(), {"-o", books.books.dir.path + "export.csv"});
    const Ran exported = runProgram(Export, arguments);
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::string text = toFile ? fileText(books.books.dir.path + "export.csv") : exported.out;
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "a byte order mark, so that the spreadsheet reads UTF-8";
    std::vector<Row> rows;
    std::string why;
    ASSERT_TRUE(readRows(text.substr(3), ';', rows, why)) << why;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], Header);
    for (Row& row : rows) {
      ASSERT_EQ(row.size(), Header.size());
      if (&row == &rows[0]) continue;
      long long cents = 0;
      EXPECT_TRUE(germanCents(row[6], cents)) << row[6];
      row[6] = std::to_string(cents);
    }
    rows.erase(rows.begin());
    EXPECT_EQ(rows, rowsOnDisk({"GIRO; PRIVAT", "SPAR, \"EXTRA\"", "=KASSE"}));
    // Quoted where the field holds ";" or a quote, and only there.
    EXPECT_NE(text.find("\r\n1;\"GIRO; PRIVAT\";2025-01-05;\"MIETE; WARM\";MEMO;monatlich;-1234,56;1;0;05.01.25\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(";\"SAGT \"\"HALLO\"\"; DU\";"), std::string::npos);
    EXPECT_NE(text.find("\r\n2;\"SPAR, \"\"EXTRA\"\"\";2026-02-01;'-2+3;MEMO;einmalig;0,00;1;0;01.02.26\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n3;'=KASSE;"), std::string::npos);
    EXPECT_NE(text.find(";12345678,90;"), std::string::npos) << "no thousands mark";
  }
}

// The plain CSV read by the same rules with "," has the same rows, field for field, but for
// the amount's decimal mark.
TEST(GermanCsv, HoldsThePlainCsvsRowsWithADecimalComma) {
  GermanBooks books;
  const Ran plain = runProgram(Export, {"--format", "csv", "--archive", books.root});
  const Ran german = runProgram(Export, {"--format", "csv-de", "--archive", books.root});
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(german.code, 0) << german.err;
  std::vector<Row> plainRows;
  std::vector<Row> germanRows;
  std::string why;
  ASSERT_TRUE(readRows(plain.out, ',', plainRows, why)) << why;
  ASSERT_TRUE(readRows(german.out.substr(3), ';', germanRows, why)) << why;
  ASSERT_EQ(plainRows.size(), 1 + 6 + 2 + 4u) << "the header and every booking";
  for (size_t r = 1; r < plainRows.size(); ++r) {
    const size_t point = plainRows[r].at(6).find('.');
    ASSERT_NE(point, std::string::npos);
    plainRows[r][6][point] = ',';
  }
  EXPECT_EQ(germanRows, plainRows);
}

// The same books as plain CSV: the bytes it has always had.
TEST(GermanCsv, ThePlainCsvKeepsItsBytes) {
  GermanBooks books;
  const Ran exported = runProgram(Export, {"--format", "csv", "--archive", books.root});
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "Konto,Kontoname,Datum,Empf\xC3\xA4nger,Memo,H\xC3\xA4ufigkeit,Betrag,Gebucht,Ablage,Datumstext\r\n"
            "1,GIRO; PRIVAT,2025-01-05,MIETE; WARM,MEMO,monatlich,-1234.56,1,0,05.01.25\r\n"
            "1,GIRO; PRIVAT,2025-01-15,M\xC3\x9CLLER & S\xC3\x96HNE,\"SAGT \"\"HALLO\"\"; DU\",einmalig,2000.00,1,0,15.01.25\r\n"
            "1,GIRO; PRIVAT,2025-03-01,'+49 TELEFON,MEMO,\xC2\xBC j\xC3\xA4hrlich,-0.50,1,0,01.03.25\r\n"
            "1,GIRO; PRIVAT,2025-07-01,'@HOME,MEMO,\xC2\xBD j\xC3\xA4hrlich,12345678.90,1,0,01.07.25\r\n"
            "1,GIRO; PRIVAT,2025-12-01,BEITRAG,MEMO,j\xC3\xA4hrlich,-99.99,1,0,01.12.25\r\n"
            "1,GIRO; PRIVAT,2027-01-05,MIETE,MEMO,monatlich,-1234.56,0,0,05.01.27\r\n"
            "2,\"SPAR, \"\"EXTRA\"\"\",2025-12-31,ZINSEN,MEMO,einmalig,0.01,1,0,31.12.25\r\n"
            "2,\"SPAR, \"\"EXTRA\"\"\",2026-02-01,'-2+3,MEMO,einmalig,0.00,1,0,01.02.26\r\n"
            "3,'=KASSE,2026-01-01,KAFFEE,MEMO,einmalig,-3.20,1,0,01.01.26\r\n"
            "3,'=KASSE,2020-06-01,ALT,MEMO,einmalig,-20.00,1,1,01.06.20\r\n"
            "3,'=KASSE,2020-07-01,ALT,MEMO,einmalig,15.00,1,1,01.07.20\r\n"
            "3,'=KASSE,2020-08-01,OFFEN,MEMO,einmalig,-7.00,0,1,01.08.20\r\n");
}

}  // namespace
