#!/usr/bin/env bash
# The whole program under Xvfb, by mouse and keyboard in the real window: install, start
# through the launcher, create an account, enter two bookings, write the bookings report to
# disk and to the screen (where it runs to its end without input), open the account by Enter
# in the overview and by a button held on its row, quit. Checks the exit code, the account
# file, talvero-check and buchungen.txt.
# Usage: report_test.sh BIN_DIR
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
start_xvfb --fbdir
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
dir="$work/talvero"
fail() { echo "FAILED: $*"; exit 1; }
export SCREENGRAB="$bin/screengrab"

launch_talvero "$dir" "$work/out" 30
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The pointer stays where click_at leaves it: moved on at once, it could be read before
# the click is handled. So the texts waited for next lie away from it.

# The text at (X, Y) of the picture is TEXT within S seconds (20), or the test fails with WHAT.
expect_text() {
  wait_for_text "$window" "$1" "$2" "$3" "${5:-20}" ||
    fail "$4: '$(read_window "$window" text "$1" "$2" ${#3})' at ($1, $2), not '$3'"
}
# The picture's pixel (X, Y) has colour C within 20 s, or the test fails with WHAT.
expect_pixel() {
  local seen
  seen=$(wait_for_pixel "$window" "$1" "$2" "$3" 20) || fail "$4: colour $seen at ($1, $2), not $3"
}
type_text() { xdotool type --delay 20 "$1"; }
key() { xdotool key "$@"; }

# --- A new account in the overview ---------------------------------------------------------
expect_text 244 115 Talvero "the main menu's title" 30
click_at 260 157  # "Konten"
expect_text 130 78 "Konto - Übersicht" "Konten did not open the account overview"
expect_text 151 127 "Keine Konten" "a fresh installation lists accounts"
click_at 360 185  # "Neues Konto"
expect_text 222 168 "Neuer Kontenname" "no name dialog"
type_text Haushalt
expect_text 222 210 HAUSHALT "the typed name"
key Return
expect_text 222 168 "Anfangssaldo" "no opening balance dialog"
type_text 1000
expect_text 222 210 1000 "the typed opening balance"
key Return
expect_text 120 120 HAUSHALT "the new account is not listed"

# --- Two bookings in the editor --------------------------------------------------------------
click_at 360 135  # "Bearbeiten", the new account being selected
expect_text 30 17 "Konto - Name : HAUSHALT" "the editor did not open the account"
# One booking through the form: its number, date, payee, memo, once, then the amount as a
# deposit or (AMOUNT starting with "-") as a withdrawal.
book() {
  local number=$1 date=$2 payee=$3 memo=$4 amount=$5
  expect_text 33 330 "$number" "the entry form for booking $number"
  key Delete  # today's date offered
  type_text "$date"
  expect_text 65 330 "$date" "the date of booking $number"
  key Return
  type_text "$payee"
  expect_text 136 330 "${payee^^}" "the payee of booking $number"
  key Return
  type_text "$memo"
  expect_text 136 340 "${memo^^}" "the memo of booking $number"
  key Return
  expect_text 368 345 einmalig "no frequency list for booking $number"
  key Return
  if [ "${amount:0:1}" = - ]; then
    key Return  # no deposit
    type_text "${amount:1}"
    expect_text 515 330 "${amount:1}" "the withdrawal of booking $number"
  else
    type_text "$amount"
    expect_text 410 330 "$amount" "the deposit of booking $number"
  fi
  key Return
}
click_at 70 445  # "Eingabe"
book 1 05.01.24 Miete Januar -450,50
expect_text 25 90 "   1 05.01.24 MIETE" "the first booking is not listed"
expect_text 220 172 Weiter "no question whether to go on"
click_at 240 175  # "Weiter"
book 2 15.01.24 Gehalt Lohn 2000
expect_text 25 130 "   2 15.01.24 GEHALT" "the second booking is not listed"
expect_text 421 369 "Endsaldo:      2.549,50" "the closing balance after both bookings"
expect_text 310 172 Abbruch "no question whether to go on after the second booking"
click_at 325 175  # "Abbruch"
# The question's place shows the bookings list again.
expect_pixel 320 175 8 "Abbruch did not close the question"
click_at 430 445  # "Beenden"
expect_text 130 78 "Konto - Übersicht" "the editor did not return to the overview"
click_at 360 335  # "Beenden"
expect_text 244 115 Talvero "the overview did not return to the main menu"

# --- The bookings report to disk ----------------------------------------------------------
click_at 260 262  # "Drucken"
expect_text 244 115 "Druck - Manager" "Drucken did not open the print manager"
click_at 300 157  # "Buchungen"
expect_text 178 78 "Druckauswahl - Buchungen" "no account selection"
expect_text 120 120 HAUSHALT "the account is not in the selection"
expect_pixel 270 118 1 "the account is marked before any click"
click_at 150 122  # the account's row
expect_pixel 270 118 8 "the click did not mark the account"
click_at 360 135  # "Starten"
expect_text 234 115 "Ausgabemedium bestimmen" "no output menu"
click_at 300 192  # "Datenträger"
expect_text 252 238 "Anfang :" "no range dialog"
expect_text 160 180 "              0 = alles" "the range window's last line"
type_text 0
expect_text 252 280 0 "the typed start"
key Return
expect_text 244 115 Talvero "the report did not return to the main menu"
[ -f "$dir/buchungen.txt" ] || fail "no buchungen.txt after the report"

# --- The same report on the screen, with nobody touching anything -------------------------
# It writes on to its end by itself and waits for Enter only at its prompt.
# The console's row ROW reads TEXT within 20 s, or the test fails with WHAT.
expect_console() {
  local seen deadline=$(($(_now_us) + 20000000))
  while :; do
    seen=$(read_window "$window" console "$1")
    [ "$seen" = "$2" ] && return 0
    [ "$(_now_us)" -lt "$deadline" ] || break
    sleep 0.1
  done
  fail "$3: console row $1 reads '$seen'"
}
click_at 260 262  # "Drucken"
expect_text 244 115 "Druck - Manager" "Drucken did not open the print manager again"
click_at 300 157  # "Buchungen"
expect_text 178 78 "Druckauswahl - Buchungen" "no account selection"
click_at 150 122  # the account's row
expect_pixel 270 118 8 "the click did not mark the account"
click_at 360 135  # "Starten"
expect_text 234 115 "Ausgabemedium bestimmen" "no output menu"
click_at 300 227  # "Bildschirm"
expect_text 252 238 "Anfang :" "no range dialog for the screen"
type_text 0
key Return
expect_console 28 "                             weiter mit >RETURN<" \
  "the report on the screen stopped before its end without input"
key Return
expect_text 234 115 "Ausgabemedium bestimmen" "Enter at the report's prompt did not bring the output menu back"
click_at 300 262  # "Ende"
expect_text 244 115 Talvero "the output menu did not return to the main menu"

# --- The overview by keys: its highlight stands on the first account, Enter opens it -------
key 1
expect_text 130 78 "Konto - Übersicht" "1 did not open the account overview"
key Return
expect_text 30 17 "Konto - Name : HAUSHALT" "Enter in the overview did not open the first account"
key Escape
expect_text 130 78 "Konto - Übersicht" "Escape did not leave the editor"
key Escape
expect_text 244 115 Talvero "Escape did not leave the overview"

# --- A button held on the account's row opens it while it is still held -----------------
click_at 260 157  # "Konten"
expect_text 130 78 "Konto - Übersicht" "Konten did not open the account overview again"
# shellcheck disable=SC2046  # two numbers
xdotool mousemove --window "$window" $(window_point 150 122) mousedown 1
expect_text 30 17 "Konto - Name : HAUSHALT" "the button held on the row did not open the account while held"
xdotool mouseup 1
click_at 430 445  # "Beenden"
expect_text 130 78 "Konto - Übersicht" "the editor did not return to the overview"
click_at 360 335  # "Beenden"
expect_text 244 115 Talvero "the overview did not return to the main menu"

# --- Quit -----------------------------------------------------------------------------------
click_at 260 332  # "Beenden"
expect_text 222 178 "Programm beenden" "no quit question"
click_at 330 225  # "Ja"
wait_for_exit "$pid" || fail "tv did not end after Ja"
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "exit code $code: $(cat "$work/out")"

# --- The files --------------------------------------------------------------------------------
konto="$dir/daten/konto1.dat"
[ "$(stat -c %s "$konto")" = $((3 * 81)) ] || fail "konto1.dat holds $(stat -c %s "$konto") bytes, not a header and 2 bookings"
[ "$(od -An -t d2 -N 2 "$konto" | tr -d ' ')" = 2 ] || fail "konto1.dat's header counts $(od -An -t d2 -N 2 "$konto" | tr -d ' ') bookings"
"$bin/talvero-check" "$dir" >"$work/check" 2>&1 || fail "talvero-check ended with $?: $(cat "$work/check")"

report="$dir/buchungen.txt"
iconv -f UTF-8 -t UTF-8 "$report" >/dev/null 2>&1 || fail "buchungen.txt is no UTF-8"
# Every line ends in CR LF, and no CR stands elsewhere.
[ "$(tail -c 2 "$report" | od -An -t x1 | tr -d ' ')" = 0d0a ] || fail "buchungen.txt does not end in CR LF"
[ "$(grep -c $'\r$' "$report")" = "$(wc -l <"$report")" ] || fail "a line of buchungen.txt lacks its CR"
[ "$(tr -cd '\r' <"$report" | wc -c)" = "$(wc -l <"$report")" ] || fail "buchungen.txt has a CR inside a line"
tr -d '\r' <"$report" >"$work/report"
payee() { printf '%-27s' "$1"; }
sum() { printf '%-21s%34s%11s DM' "$1" "" "$2"; }
expected=(
  "Alle Buchungssätze von Konto : $(printf '%-20s' HAUSHALT)"
  "Anfangssaldo : 1000.00"
  " 1  05.01.24  $(payee MIETE)   einamlig       -450.50 DM"
  " 2  15.01.24  $(payee GEHALT)   einamlig       2000.00 DM"
  "$(sum "Summe der Buchungen :" 2549.50)"
  "Geplante Buchungen :"
  "Anfangssaldo :     2549.50"
  "$(sum "Summe der Buchungen :" 2549.50)"
  "Buchungen aus der Ablage"
  "$(sum "Summe der Buchungen :" 0.00)"
  "$(sum "Gesamtsumme         :" 1549.50)"
)
# The lines in this order, each whole.
line=0
for want in "${expected[@]}"; do
  found=$(tail -n +$((line + 1)) "$work/report" | grep -nxF -m1 -- "$want" | cut -d: -f1)
  [ -n "$found" ] || fail "buchungen.txt lacks, after line $line, the line '$want'; it reads:
$(cat "$work/report")"
  line=$((line + found))
done
[ "$(grep -c '^ *[0-9]\+  [0-9.]\+  ' "$work/report")" = 2 ] || fail "buchungen.txt lists other than 2 bookings"
echo "1 passed, 0 failed"
