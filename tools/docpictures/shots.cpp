#include "docpictures/shots.hpp"

namespace {

// The scan codes of the extended keys the scripts press.
constexpr int Down = 80;
constexpr int Ins = 82;
constexpr int Del = 83;
constexpr int F3 = 61;
constexpr int F4 = 62;
constexpr int Enter = 13;

// Past the fade-in of the first window, each key once the screen before has settled, as a
// person types.
Script fromStart() {
  Script s;
  s.step = 400;
  s.at(3000);
  return s;
}

// The main menu's "Konten", which opens on the first account, and that account opened.
Script intoCurrentAccount() {
  Script s = fromStart();
  s.key('1').key(Enter);
  return s;
}

// An account selection, which opens on the first account, with the first `marked` accounts
// marked by the space bar.
Script& markAccounts(Script& s, int marked) {
  for (int k = 0; k < marked; ++k) {
    if (k > 0) s.extended(Down);
    s.key(' ');
  }
  return s;
}

Shot mainMenu() {
  Shot shot;
  shot.name = "hauptmenue";
  shot.readme = true;
  shot.script = fromStart();
  shot.expected = {{244, 115, "Talvero"}, {549, 12, "23.12.2026"}};
  return shot;
}

Shot accountOverview() {
  Shot shot;
  shot.name = "kontenuebersicht";
  shot.script = fromStart();
  shot.script.key('1');
  shot.expected = {{130, 78, "Konto - \x9A" "bersicht"}, {120, 120, "GIROKONTO"}, {120, 144, "BARGELD"}};
  return shot;
}

Shot newAccount() {
  Shot shot;
  shot.name = "neueskonto";
  shot.books = ExampleKind::Empty;
  shot.script = fromStart();
  shot.script.key('1').extended(Ins).type("Girokonto");
  shot.expected = {{222, 168, "Neuer Kontenname"}, {222, 210, "GIROKONTO"}};
  return shot;
}

Shot bookingList() {
  Shot shot;
  shot.name = "buchungsliste";
  shot.readme = true;
  shot.script = intoCurrentAccount();
  shot.expected = {{30, 17, "Konto - Name : GIROKONTO"}, {25, 330, "  12 28.12.26 RUNDFUNKBEITRAG"}};
  return shot;
}

// The keys of the first steps in README.md and in the handbook, on a fresh installation: an
// account "Girokonto" of 1000, and in it a first booking, stored, the entry ended.
Shot firstBooking() {
  Shot shot;
  shot.name = "erstebuchung";
  shot.books = ExampleKind::Empty;
  shot.script = fromStart();
  shot.script.key('1').extended(Ins).type("Girokonto").key(Enter).type("1000").key(Enter);
  shot.script.key(Enter).extended(Ins).extended(Del).type("05.12.26").key(Enter).type("Miete").key(Enter);
  shot.script.type("Dezember").key(Enter).key(Enter).key(Enter).type("780").key(Enter).key(27);
  shot.expected = {{30, 17, "Konto - Name : GIROKONTO"}, {25, 90, "   1 05.12.26 MIETE"}, {137, 100, "DEZEMBER"},
                   {421, 369, "Endsaldo:        220,00"}};
  return shot;
}

Shot entryForm() {
  Shot shot;
  shot.name = "eingabe";
  shot.script = intoCurrentAccount();
  shot.script.extended(Ins).extended(Del).type("27.12.26").key(Enter).type("Tankstelle").key(Enter);
  shot.script.type("Benzin").key(Enter);
  shot.expected = {{30, 17, "Konto - Name : GIROKONTO"}, {136, 330, "TANKSTELLE"}, {368, 345, "einmalig"}, {368, 360, "monatlich"}};
  return shot;
}

Shot transfer() {
  Shot shot;
  shot.name = "ueberweisung";
  shot.script = intoCurrentAccount();
  // The target account from the list, payee and memo typed, today's date taken, the amount.
  shot.script.extended(F3).key(Enter).extended(Down).key(Enter);
  shot.script.type("Sparrate").key(Enter).type("Extra Dezember").key(Enter).key(Enter).type("200");
  shot.expected = {{172, 118, "\x9A" "berweisung von : GIROKONTO"}, {260, 150, "SPARBUCH"}};
  return shot;
}

Shot planning() {
  Shot shot;
  shot.name = "planung";
  shot.script = intoCurrentAccount();
  shot.script.extended(F4);
  shot.expected = {{30, 17, "Planung : GIROKONTO"}, {25, 90, "   1 15.01.27 REISEB\x9A" "RO"}};
  return shot;
}

// Three weeks later: the start offers the broadcasting fee of 28.12.26, now due.
Shot dueBooking() {
  Shot shot;
  shot.name = "faellig";
  shot.today = CalendarDate{14, 1, 2027};
  shot.script = fromStart();
  shot.script.key(Enter);  // "Konten anpassen": Ja
  shot.expected = {{172, 188, "  Datensatz - Nr. : 12 vom 28.12.26"}, {260, 240, "RUNDFUNKBEITRAG"}};
  return shot;
}

Shot closing() {
  Shot shot;
  shot.name = "abschluss";
  shot.script = fromStart();
  shot.script.key('3');
  markAccounts(shot.script, 1).key(Enter);
  shot.expected = {{122, 98, "         Konten - Abschlu\xE1"}, {222, 168, "Bis zu welchem Monat"}};
  return shot;
}

Shot selection() {
  Shot shot;
  shot.name = "dateiauswahl";
  shot.script = fromStart();
  shot.script.key('2');
  markAccounts(shot.script, 2);
  shot.expected = {{122, 78, "      Kontenbilanz - Dateiauswahl"}, {120, 132, "SPARBUCH"}};
  return shot;
}

Shot balances() {
  Shot shot;
  shot.name = "bilanz";
  shot.script = fromStart();
  shot.script.key('2');
  markAccounts(shot.script, 3).key(Enter);
  shot.expected = {{82, 78, "                  Konten - Bilanzjahr 2026"}, {80, 130, "Einmalig   :"}};
  return shot;
}

Shot outputMedium() {
  Shot shot;
  shot.name = "ausgabemedium";
  shot.script = fromStart();
  shot.script.key('4').key('1');
  markAccounts(shot.script, 1).key(Enter);
  shot.expected = {{234, 115, "Ausgabemedium bestimmen"}};
  return shot;
}

Shot hints() {
  Shot shot;
  shot.name = "bedienung";
  shot.script = fromStart();
  shot.script.key('5').key('I');
  shot.expected = {{52, 118, "   Wichtige Bedienungsm\x94glichkeiten"}, {50, 275, "Men\x81s"}};
  return shot;
}

}  // namespace

std::vector<Shot> allShots() {
  return {mainMenu(),   accountOverview(), newAccount(), firstBooking(), bookingList(),
          entryForm(), transfer(),        planning(),   dueBooking(),   closing(),
          selection(), balances(),        outputMedium(), hints()};
}
