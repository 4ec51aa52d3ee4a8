#include "docpictures/examplebooks.hpp"

#include <filesystem>
#include <vector>

#include "accounts/amounttext.hpp"
#include "accounts/bookingfile.hpp"
#include "store/accountfiles.hpp"
#include "store/changeset.hpp"
#include "store/records.hpp"
#include "store/settings.hpp"

namespace {

std::string padded(std::string text, size_t length) {
  if (text.size() < length) text.append(length - text.size(), ' ');
  return text;
}

// A booking as the editor stores one: texts in CP437 capitals padded to 27 characters.
BookingRecord booking(const char* date, const char* payee, const char* memo, double amount, int frequency,
                      int posted = 1) {
  BookingRecord b;
  b.date = date;
  b.payee = padded(payee, 27);
  b.memo = padded(memo, 27);
  b.amount = amount;
  b.frequency = static_cast<int16_t>(frequency);
  b.posted = static_cast<uint8_t>(posted);
  return b;
}

// Replaces the file `name` (created empty by createAccount) by `header` and `bookings` in
// their order, numbered; the header's count and balance value as the programs write them.
void writeBookings(const std::string& name, BookingRecord header, const std::vector<BookingRecord>& bookings) {
  BookingFile file = createBookingFile(name);
  header.number = static_cast<int16_t>(bookings.size());
  writeRecord(file, 0, header);
  for (size_t k = 0; k < bookings.size(); ++k) {
    BookingRecord b = bookings[k];
    b.number = static_cast<int16_t>(k + 1);
    writeRecord(file, static_cast<int>(k + 1), b);
  }
  writeBookingHeader(file, header);
  closeFile(file);
}

BookingRecord accountHeader(const std::string& name, const std::string& openingText) {
  BookingRecord header;
  header.payee = padded(name, 20);
  header.memo = openingText;
  return header;
}

// The current account: salary, rent, electricity and insurance as standing orders, a few
// purchases, and the broadcasting fee booked ahead for the 28th, not yet due.
void writeCurrentAccount() {
  writeBookings("konto1.dat", accountHeader("GIROKONTO", "1250.00"),
                {booking("01.10.26", "MIETE", "WOHNUNG LINDENSTR. 12", -780, Monthly),
                 booking("15.10.26", "GEHALT", "ARBEITGEBER GMBH", 2450, Monthly),
                 booking("22.10.26", "REWE", "EINKAUF", -63.17, Once),
                 booking("01.11.26", "MIETE", "WOHNUNG LINDENSTR. 12", -780, Monthly),
                 booking("10.11.26", "KFZ-VERSICHERUNG", "TEILKASKO", -214.5, HalfYearly),
                 booking("15.11.26", "GEHALT", "ARBEITGEBER GMBH", 2450, Monthly),
                 booking("28.11.26", "APOTHEKE", "R\x9A" "CKENSALBE", -18.9, Once),
                 booking("01.12.26", "MIETE", "WOHNUNG LINDENSTR. 12", -780, Monthly),
                 booking("05.12.26", "STADTWERKE", "ABSCHLAG STROM", -85, Monthly),
                 booking("15.12.26", "GEHALT", "ARBEITGEBER GMBH", 2450, Monthly),
                 booking("20.12.26", "BUCHHANDLUNG", "GESCHENK", -34.95, Once),
                 booking("28.12.26", "RUNDFUNKBEITRAG", "1. QUARTAL", -55.08, Quarterly, 0)});
  // The plan: what is foreseen for the coming months, from the account's balance on.
  BookingFile account = openBookingFile("konto1.dat");
  const double balance = closingBalance(account);
  closeFile(account);
  BookingRecord planHeader = accountHeader("GIROKONTO", plainAmountText(balance, 11));
  writeBookings("vorl1.dat", planHeader,
                {booking("15.01.27", "REISEB\x9A" "RO", "ANZAHLUNG URLAUB", -400, Once),
                 booking("01.03.27", "ZAHNARZT", "EIGENANTEIL", -250, Once),
                 booking("01.04.27", "FINANZAMT", "STEUERERSTATTUNG 2026", 620, Once)});
  // What a closing moved out of the account (its posted amounts went into the opening text).
  writeBookings("ablage1.dat", BookingRecord{},
                {booking("01.09.26", "MIETE", "WOHNUNG LINDENSTR. 12", -780, Monthly),
                 booking("15.09.26", "GEHALT", "ARBEITGEBER GMBH", 2450, Monthly),
                 booking("19.09.26", "BAUMARKT", "FARBE", -41.3, Once)});
}

void writeSavingsAccount() {
  writeBookings("konto2.dat", accountHeader("SPARBUCH", "5000.00"),
                {booking("31.12.25", "ZINSEN", "ZINSGUTSCHRIFT 2025", 42.1, Yearly),
                 booking("15.11.26", "SPARRATE", "DAUERAUFTRAG", 100, Monthly),
                 booking("15.12.26", "SPARRATE", "DAUERAUFTRAG", 100, Monthly)});
}

void writeCash() {
  writeBookings("konto3.dat", accountHeader("BARGELD", "150.00"),
                {booking("02.12.26", "WOCHENMARKT", "GEM\x9A" "SE", -23.4, Once),
                 booking("12.12.26", "B\x8E" "CKEREI M\x9A" "LLER", "BR\x99TCHEN", -6.8, Once),
                 booking("19.12.26", "WEIHNACHTSMARKT", "", -15, Once)});
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The installation in `dir` as the DOS program kept it: its own path in record 3 and every
// name in capitals, as a copy from its FAT disk arrives.
void makeDosCopy(const std::string& dir) {
  SettingsFile file = openSettingsFile(dir + "/" + SettingsFileName);
  SettingsRecord record = readRecord(file, 3);
  record.text1 = "C:\\TV\\";
  writeRecord(file, 3, record);
  closeFile(file);
  commitChanges();
  const std::filesystem::path data = std::filesystem::path(dir) / DataDirectoryName;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    std::filesystem::rename(entry.path(), data / upper(entry.path().filename().string()));
  std::filesystem::rename(data, std::filesystem::path(dir) / DosDataDirectoryName);
  std::filesystem::rename(std::filesystem::path(dir) / SettingsFileName, std::filesystem::path(dir) / DosSettingsFileName);
}

}  // namespace

void writeExampleBooks(const std::string& dir, ExampleKind kind, bool launched) {
  const std::filesystem::path previous = std::filesystem::current_path();
  installInto(dir);
  const std::string settings = dir + "/" + SettingsFileName;
  if (launched) writeSettingsInt3(settings, 4, LauncherMarker);
  if (kind != ExampleKind::Empty) {
    InstallPath = installPathOf(dir);
    enterDataDirectory();
    createAccount(padded("GIROKONTO", 20), "1250.00", 1250);
    createAccount(padded("SPARBUCH", 20), "5000.00", 5000);
    createAccount(padded("BARGELD", 20), "150.00", 150);
    writeCurrentAccount();
    writeSavingsAccount();
    writeCash();
    leaveDataDirectory();
    // Last brought up to date on the example day.
    SettingsFile file = openSettingsFile(settings);
    SettingsRecord record = readRecord(file, 0);
    record.int1 = static_cast<int16_t>(ExampleDay.day);
    record.int2 = static_cast<int16_t>(ExampleDay.month);
    record.int3 = static_cast<int16_t>(ExampleDay.year % 100);
    writeRecord(file, 0, record);
    closeFile(file);
  }
  commitChanges();
  if (kind == ExampleKind::DosCopy) makeDosCopy(dir);
  std::filesystem::current_path(previous);
}
