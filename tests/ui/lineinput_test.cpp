/*
 * Checks the one-line text field, the input dialog and the key-set and end-marker helpers by
 * feeding scripted keys and clicks to a headless backend. Most tests walk a table of cases: a
 * HeadlessRun takes the case's script, the field or dialog runs until something ends it or the
 * script runs out, and the returned text is compared. The run has to exist before the call and
 * outlive the checks, because the screen, the clock and the tone log are read back afterwards. The
 * dialog has two editors, one for use with a mouse and one without, which treat some keys
 * differently, so its tests cover both.
 */
#include "ui/lineinput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "support/headless.hpp"
#include "support/screenread.hpp"
#include "ui/draw.hpp"

namespace {

// Takes the place of a result when the script ran out before anything ended the input, so that
// "still waiting" can be an expected value in the same table column as a real answer.
const std::string keepsWaiting = "(still waiting)";

// `length` must not be less than the text's size: the subtraction is unsigned, so a longer text
// would wrap round to a huge count and make the string constructor throw.
std::string pad(const std::string& text, size_t length) {
  return text + std::string(length - text.size(), ' ');
}

// The field at (100, 100) in the form's colours 15, 8, 7.
std::string edited(int maxLength, const std::string& initial, const KeySet& keys) {
  // ScriptEnded is caught here and turned into a value, so a case where the field goes on waiting
  // can be compared like the others. What was typed is lost with the exception and can then be
  // read only from the screen.
  try {
    return editLine(100, 100, 15, 8, 7, maxLength, initial, keys);
  } catch (const ScriptEnded&) {
    return keepsWaiting;
  }
}

// The account name dialog at (150, 100): field at (172, 160), "OK" spans (172, 200)-(208, 230),
// "Abbruch" (254, 200)-(330, 230).
std::string renamed(const std::string& initial, bool saveBackground = true) {
  try {
    // The field is 20 cells long, so answers come back filled with blanks to 20 characters, and
    // without an end marker.
    return inputDialog(150, 100, 15, 8, 7, 20, "Neuer Kontenname : ", "OK", "Abbruch", initial, TextKeys,
                       saveBackground, false);
  } catch (const ScriptEnded&) {
    return keepsWaiting;
  }
}

// Unlike NumberKeys this set lacks "S". The extended code of Del is 83, the same number as the
// letter S, and Del clears the field only when S is in the set; this set serves for the opposite
// case.
const KeySet digitKeys = withKeys(KeySet{}, "\b\r\x1b.0123456789");

// Keys that all arrive before the field next looks: fast typing or a paste.
Script typedAhead(const std::string& text) {
  Script script;
  // With a step of 0 the characters all get the same time, so they are waiting together when the
  // field looks. The 50 set afterwards spaces out whatever the caller appends, such as the final
  // Enter.
  script.step = 0;
  script.type(text);
  script.step = 50;
  return script;
}

}  // namespace

TEST(LineInput, KeySets) {
  // The literal "\b\r\x1b" "09S" is split on purpose: a hex escape takes in as many hex digits as
  // follow, so "\x1b09" would be read as one character.
  struct Case {
    const char* name;
    const KeySet& keys;
    std::string in;
    std::string out;
    size_t count;
  } cases[] = {
      {"text", TextKeys, "\b\r\x1b =>AZaz\x81\x84\x8e\x94\x99\x9a\xe1", "?@[`{~\x7f\t", 93},
      {"number", NumberKeys, "\b\r\x1b" "09S", ",-.sAR ", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Going through unsigned char keeps codes above 127 positive: "\x81" has to index the set as
    // 129, not as a negative number where char is signed.
    for (unsigned char k : c.in) EXPECT_TRUE(c.keys[k]) << int(k);
    for (unsigned char k : c.out) EXPECT_FALSE(c.keys[k]) << int(k);
    // The samples above touch only some keys; the exact count shows that nothing else slipped into
    // the set. For numbers it is Backspace, Enter, Escape, ten digits and S: 14.
    EXPECT_EQ(c.keys.count(), c.count);
  }
  const KeySet amount = withKeys(NumberKeys, ",-");
  EXPECT_TRUE(amount[','] && amount['-'] && amount['S'] && !amount['.']);
  EXPECT_EQ(NumberKeys.count(), 14u);  // withKeys leaves its argument alone
}

// Whether the last character is a marker follows from the length, not from the character itself.
// The expected values fit a width that is the larger of maxLength and the initial text without its
// trailing blanks; one character more than that is the marker. "1.10.2026" has 9 characters, so
// with a maxLength of 8 a result of 9 has no marker and one of 10 has. For "MIETE    " the width
// is 7, not 9, so the 8 characters of "MIETE  #" end in a marker.
TEST(LineInput, WithoutEndMarker) {
  struct Case {
    const char* result;
    int maxLength;
    const char* initial;
    const char* text;
    char marker;
  } cases[] = {
      {"AB  #", 4, "", "AB  ", '#'},
      {"AB  ", 4, "", "AB  ", '\0'},  // a mouse ending: nothing taken off
      {"AB ##", 4, "", "AB #", '#'},  // a typed "#" is text
      {"1.10.2026#", 8, "1.10.2026", "1.10.2026", '#'},
      {"1.10.2026", 8, "1.10.2026", "1.10.2026", '\0'},
      {"1.10.202 @", 8, "1.10.2026", "1.10.202 ", '@'},  // the user took a digit off
      {"-12345678.99~", 11, "-12345678.99", "-12345678.99", '~'},
      {"MIETE  #", 7, "MIETE    ", "MIETE  ", '#'},  // an earlier result's blanks are no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(withoutEndMarker(c.result, c.maxLength, c.initial), c.text);
    EXPECT_EQ(endMarkerOf(c.result, c.maxLength, c.initial), c.marker);
  }
}

TEST(EditLine, Results) {
  // Extended keys share their numbers with letters: 72 H, 75 K, 77 M, 80 P, 83 S, 79 O. The table
  // therefore pairs the arrows and Del with the typed letters, which must stay text, H and P even
  // where the set lacks them. Enter, Right and Down end with "#", Up and Left with "@", Escape
  // with "~", and a click with no marker at all. An initial text is cut at its first two blanks in
  // a row, so "AB  CD" starts as "AB" and "  12" as empty.
  struct Case {
    const char* name;
    int maxLength;
    const char* initial;
    // A temporary set from withKeys may be bound here: in a braced initialiser its lifetime is
    // extended to that of the table. Building a Case in a way that copies the reference out of a
    // function would leave it dangling.
    const KeySet& keys;
    bool mouse;
    Script script;
    std::string result;
  } cases[] = {
      {"letters and umlauts upper-cased", 12, "", TextKeys, false,
       Script().type("m\x81ller \x84\x94").key(13),
       pad("M\x9aLLER \x8e\x99", 12) + "#"},
      {"text: keys outside the set dropped", 6, "", TextKeys, false, Script().type("a?b@c~").key(13),
       pad("ABC", 6) + "#"},
      {"sharp s is taken and stays as it is", 6, "", TextKeys, false, Script().type("gr\x94\xe1" "e").key(13),
       pad("GR\x99\xe1" "E", 6) + "#"},
      {"number keys", 6, "", NumberKeys, false, Script().type("1a2.3,-s").key(13), pad("123", 6) + "#"},
      {"amount keys", 6, "", withKeys(NumberKeys, ",-"), false, Script().type("-1,5.").key(13),
       pad("-1,5", 6) + "#"},
      {"Backspace at the start", 4, "", TextKeys, false, Script().key(8).type("x").key(13), "X   #"},
      {"Backspace takes the last", 4, "AB", TextKeys, false, Script().key(8).key(8).key(8).type("c").key(13),
       "C   #"},
      {"a full field drops characters", 3, "", TextKeys, false, Script().type("abcde").key(13), "ABC#"},
      {"Up", 4, "AB", TextKeys, false, Script().type("c").extended(72), "ABC @"},
      {"Left", 4, "AB", TextKeys, false, Script().extended(75), "AB  @"},
      {"Right", 4, "AB", TextKeys, false, Script().extended(77), "AB  #"},
      {"Down", 4, "AB", TextKeys, false, Script().extended(80), "AB  #"},
      {"Escape brings the starting text back", 4, "AB  X", TextKeys, false, Script().type("cd").key(27),
       "AB  ~"},
      {"Del clears", 4, "ABC", TextKeys, false, Script().extended(83).type("x").key(13), "X   #"},
      {"Del without S in the set", 4, "12", digitKeys, false, Script().extended(83).key(13), "12  #"},
      {"typed P types P, Down ends", 4, "", NumberKeys, false, Script().type("1P").extended(80), "1P  #"},
      {"typed H K M S are letters", 5, "", TextKeys, false, Script().type("HKMS").key(13), "HKMS #"},
      {"typed H in a digits field", 3, "", digitKeys, false, Script().type("H1").key(13), "H1 #"},
      {"End types O", 3, "", TextKeys, false, Script().extended(79).key(13), "O  #"},
      {"two blanks cut", 6, "AB  CD", TextKeys, false, Script().key(13), "AB    #"},
      {"one blank stays", 6, "AB CD", TextKeys, false, Script().key(13), "AB CD #"},
      {"leading blanks: empty", 6, "  12", TextKeys, false, Script().key(13), "      #"},
      {"a longer text stays whole", 3, "ABCDE", TextKeys, false, Script().type("x").key(13), "ABCDE#"},
      {"a longer text, Backspace: padded to its length", 3, "ABCDE", TextKeys, false, Script().key(8).key(13),
       "ABCD #"},
      {"a longer text, a click", 3, "ABCDE", TextKeys, true, Script().click(0, 0), "ABCDE"},
      {"a click ends without a marker", 6, "", TextKeys, true, Script().type("ab").click(0, 0), pad("AB", 6)},
      {"the right button too", 6, "", TextKeys, true, Script().type("ab").click(0, 0, 2), pad("AB", 6)},
      {"a click in a full field", 3, "ABC", NumberKeys, true, Script().click(500, 400), "ABC"},
      {"a click released at once still ends", 6, "", TextKeys, true,
       Script().type("ab").buttons(1, 9, 9).buttons(0, 9, 9), pad("AB", 6)},
      {"ordinary keys do not end", 6, "", TextKeys, false, Script().type("ab"), keepsWaiting},
      {"a single trailing blank goes", 4, "ABC ", TextKeys, false, Script().type("d").key(13), "ABCD#"},
      {"keys typed ahead all arrive", 8, "", digitKeys, false, typedAhead("1.1.96").key(13), "1.1.96  #"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    EXPECT_EQ(edited(c.maxLength, c.initial, c.keys), c.result);
  }
}

// A key of the ending keys ends the field as it stands, itself the end marker; the others
// edit as ever.
TEST(EditLine, EndingKeys) {
  // An ending key wins over the key set: J ends a text field although it is also a letter there.
  // The comparison uses the key as typed, before capitals are made, so "j" goes into the text as
  // "J" and the field continues.
  const KeySet ends = withKeys(KeySet{}, "\tJ");
  struct Case {
    const char* name;
    const KeySet& keys;
    Script script;
    std::string result;
  } cases[] = {
      {"Tab", TextKeys, Script().type("ab").key(9), pad("AB", 4) + "\t"},
      {"J in a number field", NumberKeys, Script().type("12").key('J'), pad("12", 4) + "J"},
      {"J in a text field too", TextKeys, Script().type("ab").key('J'), pad("AB", 4) + "J"},
      {"j is none of them", TextKeys, Script().type("abj").key(13), pad("ABJ", 4) + "#"},
      {"Enter as ever", NumberKeys, Script().type("12").key(13), pad("12", 4) + "#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, false);
    // Called directly because edited() passes no ending keys. Nothing catches ScriptEnded here, so
    // a field that failed to end would make the test fail with the exception.
    EXPECT_EQ(editLine(100, 100, 15, 8, 7, 4, "", c.keys, ends), c.result);
    EXPECT_TRUE(run.backend.tones.empty());
  }
  // Without ending keys Tab is refused as any key outside the set.
  HeadlessRun run(Script().type("1").key(9).key(13), false);
  EXPECT_EQ(editLine(100, 100, 15, 8, 7, 4, "", NumberKeys), pad("1", 4) + "#");
  // One beep leaves two entries in the tone log, the 3000 Hz tone and the 0 Hz that switches it
  // off.
  EXPECT_EQ(run.backend.tones.size(), 2u);
}

// Every key a field cannot take beeps once, short (3000 Hz, 100 ms); what it takes is silent.
TEST(EditLine, RefusedKeysBeep) {
  const KeySet amountKeys = withKeys(NumberKeys, ",");
  // In "1a2.34" with 3 cells the a and the point are outside the set, and the 4 finds the field
  // full after 1, 2 and 3: three beeps and the text "123".
  struct Case {
    const char* name;
    bool mouse;
    bool dialog;  // the input dialog instead of the bare field
    int maxLength;
    Script script;
    std::string text;
    int beeps;
  } cases[] = {
      {"an amount as wanted", false, false, 8, Script().type("12,50").key(13), "12,50", 0},
      {"a letter in an amount", false, false, 8, Script().type("12a,5").key(13), "12,5", 1},
      {"a point where a comma is wanted", false, false, 8, Script().type("12.5").key(13), "125", 1},
      {"a full field", false, false, 3, Script().type("1234").key(13), "123", 1},
      {"with a mouse too", true, false, 8, Script().type("x1.").key(13), "1", 2},
      {"a click in a full field is no key", true, false, 3, Script().type("123").click(500, 400), "123", 0},
      {"the dialog with a mouse", true, true, 3, Script().type("1a2.34").key(13), "123", 3},
      {"the dialog without one", false, true, 3, Script().type("1a2.34").key(13), "123", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    const std::string result =
        c.dialog ? inputDialog(150, 100, 15, 8, 7, c.maxLength, "Neuer Endsaldo : ", "OK", "Abbruch", "", amountKeys,
                               true, false)
                 : edited(c.maxLength, "", amountKeys);
    // Only the start is compared, since the bare field adds blanks and perhaps a marker, while the
    // dialog adds blanks alone.
    EXPECT_EQ(result.substr(0, c.text.size()), c.text);
    int beeps = 0;
    for (size_t i = 0; i < run.backend.tones.size(); ++i) {
      const ToneLogEntry& tone = run.backend.tones[i];
      if (tone.hz != 3000) continue;
      ++beeps;
      // The next entry is read below, so a beep that was never switched off must stop the test
      // here rather than run past the end of the log.
      ASSERT_LT(i + 1, run.backend.tones.size());
      EXPECT_EQ(run.backend.tones[i + 1].hz, 0);
      EXPECT_EQ(run.backend.tones[i + 1].at - tone.at, 100u);
    }
    EXPECT_EQ(beeps, c.beeps);
  }
}

// The click that ended one field and chose the next is still held as the next one starts:
// it types nothing there and ends nothing; a new click does.
TEST(EditLine, AButtonHeldFromBeforeIsNoClick) {
  HeadlessRun run(Script().at(0).buttons(1, 9, 9).at(100).type("ab").at(200).buttons(0, 9, 9).type("c"));
  // Takes in the press at 0 ms, so that the button already counts as held when the field starts.
  // Without this call the field itself would meet the press and end on it.
  pollInput();
  EXPECT_EQ(edited(6, "", TextKeys), keepsWaiting);
  // The first call ended by exception, so the screen is the only place that shows that a, b and
  // the c typed after the release all arrived.
  EXPECT_EQ(textAt(100, 100, 3), "ABC");
  // The same run goes on: an event added after the script ran out, later than the earlier ones,
  // gives the second call a fresh press to end on.
  run.backend.script.push_back({1000, {EventType::MouseButton, 0, 0, 9, 9, 1}});
  EXPECT_EQ(edited(6, "ABC", TextKeys), pad("ABC", 6));
}

TEST(EditLine, ShowsTheActiveAndTheFinishedField) {
  struct Case {
    bool finished;
    Script script;
  } cases[] = {{false, Script().type("ab")}, {true, Script().type("ab").key(13)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    HeadlessRun run(c.script, false);
    // The result is of no interest; the picture left on the screen is checked, either by a field
    // still waiting or by one ended with Enter.
    edited(5, "", TextKeys);
    EXPECT_EQ(textAt(100, 100, 5), "AB   ");
    EXPECT_EQ(pixelAt(107, 107), 7);                     // under a typed letter
    // Cells are 8 pixels wide, so after "AB" the third one begins at x = 116, and 119 lies inside
    // it. The free cells change from 15 to 7 when the field is finished.
    EXPECT_EQ(pixelAt(100 + 2 * 8 + 3, 103), c.finished ? 7 : 15);  // a free cell
    EXPECT_EQ(pixelAt(98, 98), c.finished ? 8 : 4);      // the frame
    // Five cells end before x = 140, where the right edge of the frame stands; 141 is already
    // outside.
    EXPECT_EQ(pixelAt(140, 109), c.finished ? 8 : 4);
    EXPECT_EQ(pixelAt(141, 109), 0);
  }
  HeadlessRun longer(Script(), false);
  // With 3 cells the right edge falls on x = 100 + 24 = 124, the first column of the D. That
  // letter cannot be read back, so the check skips it and goes on with the E at 132.
  edited(3, "ABCDE", TextKeys);
  EXPECT_EQ(textAt(100, 100, 3), "ABC");  // the frame's right edge crosses the D
  EXPECT_EQ(textAt(132, 100, 1), "E");
}

TEST(InputDialog, Answers) {
  const std::string blanks = pad("", 20);
  // Cancelling gives back the initial text, cut at two blanks in a row just as the editor does:
  // "ALT  X" becomes "ALT". The clicks test the borders of the buttons: 208 is still on "OK", 209
  // is beside it. Without a mouse Down ends the input; with one the arrows type H, K, M and P.
  struct Case {
    const char* name;
    bool mouse;
    const char* initial;
    Script script;  // the deciding event comes at 1000 ms
    std::string result;
    bool pressed;  // "OK" plays its 100 ms animation
  } cases[] = {
      {"keys: Enter", false, "", Script().type("neu").at(1000).key(13), pad("NEU", 20), false},
      {"keys: Down", false, "", Script().type("neu").at(1000).extended(80), pad("NEU", 20), false},
      {"keys: Escape", false, "ALT  X", Script().type("neu").at(1000).key(27), pad("ALT", 20), false},
      {"keys: emptied", false, "ALT", Script().extended(83).at(1000).key(13), blanks, false},
      {"mouse: OK", true, "", Script().type("neu").at(1000).click(190, 215), pad("NEU", 20), true},
      {"mouse: OK's corner", true, "", Script().type("neu").at(1000).click(208, 230), pad("NEU", 20), true},
      {"mouse: Enter", true, "", Script().type("neu").at(1000).key(13), pad("NEU", 20), false},
      {"mouse: Abbruch", true, "ALT", Script().type("neu").at(1000).click(290, 215), pad("ALT", 20), false},
      {"mouse: right button", true, "ALT", Script().type("neu").at(1000).click(400, 400, 2), pad("ALT", 20),
       false},
      {"mouse: Escape", true, "ALT", Script().type("neu").at(1000).key(27), pad("ALT", 20), false},
      {"mouse: emptied", true, "ALT", Script().extended(83).at(1000).click(190, 215), blanks, true},
      {"mouse: empty, cancelled", true, "", Script().type("x").at(1000).click(330, 200), blanks, false},
      {"mouse: clicks beside the buttons and in the field", true, "",
       Script().type("a").click(230, 215).click(209, 215).click(200, 163).type("b").at(1000).key(13),
       pad("AB", 20), false},
      {"mouse: arrows type letters", true, "", Script().extended(72).extended(75).extended(77).extended(80)
       .at(1000).key(13), pad("HKMP", 20), false},
      {"mouse: Backspace, a key outside", true, "AB", Script().key(8).type("?c").at(1000).key(13),
       pad("AC", 20), false},
      {"mouse: a click beside waits", true, "", Script().click(230, 215), keepsWaiting, false},
      {"mouse: a single trailing blank goes", true, "ALT ", Script().type("x").at(1000).key(13),
       pad("ALTX", 20), false},
      {"mouse: keys typed ahead all arrive", true, "", typedAhead("1.1.96").at(1000).key(13),
       pad("1.1.96", 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    EXPECT_EQ(renamed(c.initial), c.result);
    if (c.result != keepsWaiting) {
      // The clock shows how the dialog ended: 1000 is the time of the deciding event, and a click
      // on "OK" adds its 100 ms. A case still waiting has no deciding event, so its clock is not
      // checked.
      EXPECT_EQ(run.backend.now, c.pressed ? 1100u : 1000u);
    }
  }
}

TEST(InputDialog, RestoresTheAreaUnderIt) {
  for (bool mouse : {false, true})
    for (bool save : {true, false}) {
      SCOPED_TRACE(std::to_string(mouse) + std::to_string(save));
      HeadlessRun run(Script().type("x").key(13), mouse);
      // A plain background would hide a faulty restore. Here the colour steps by 7 to the right
      // and by 3 downwards, so an area put back one pixel off in either direction would differ.
      for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) putPixel(x, y, (x * 7 + y * 3) % 16);
      const std::vector<uint8_t> before = screenCopy();
      EXPECT_EQ(renamed("", save), pad("X", 20));
      EXPECT_EQ(screenCopy() == before, save);
      EXPECT_EQ(textAt(172, 118, 16) == "Neuer Kontenname", !save);
      // After mouse editing the pointer stays hidden unless the background is put back.
      EXPECT_EQ(run.backend.pointerVisible, mouse && save);
    }
}

TEST(InputDialog, LayoutOnABlueScreen) {
  for (bool mouse : {false, true}) {
    SCOPED_TRACE(mouse);
    // The script has no Enter, so the dialog is left open when the script runs out and can be
    // examined as the user sees it during editing.
    HeadlessRun run(Script().type("bank"), mouse);
    // Colour 1 is not used for the dialog, so the pixel just beyond the black shadow shows exactly
    // where the shadow stops.
    safeWipeScreen(1);
    EXPECT_EQ(renamed("Giro"), keepsWaiting);
    EXPECT_EQ(textAt(172, 118, 19), "Neuer Kontenname : ");
    EXPECT_EQ(pixelAt(150 + 160 + 32, 120), 15);  // the tab is as wide as the 20 cells
    EXPECT_EQ(pixelAt(150 + 160 + 35, 120), 0);
    EXPECT_EQ(textAt(182, 212, 2), "OK");
    EXPECT_EQ(textAt(264, 212, 7), "Abbruch");
    // The frame stands 10 pixels outside the cells: 172 - 10 = 162 on the left, and 172 + 20 * 8 +
    // 10 = 342 on the right.
    EXPECT_EQ(pixelAt(162, 152), 15);  // the field frame
    EXPECT_EQ(pixelAt(342, 175), 15);
    // Only typed letters become capitals; the initial "Giro" keeps its case.
    EXPECT_EQ(textAt(172, 160, 9), "GiroBANK ");
    EXPECT_EQ(pixelAt(170, 158), mouse ? 8 : 4);  // editLine's red frame
    EXPECT_EQ(pixelAt(355, 250), 8);              // the body's corner
    EXPECT_EQ(pixelAt(370, 265), 0);              // the shadow's
    EXPECT_EQ(pixelAt(371, 265), 1);
    if (!mouse) saveScreenPng(TALVERO_TEST_OUTPUT "/inputdialog.png", currentPalette().data(), 2);
  }
  // One button: half the width less the number of characters; field 12 under a 15-character prompt.
  HeadlessRun oneButton(Script().at(1000).click(100 + 58 + 5, 205), true);
  // The 15 characters of the prompt take 120 pixels; half of that less 2 for "OK" puts the
  // button's left edge at x = 158, and the click at 163 lands 5 pixels inside it.
  EXPECT_EQ(inputDialog(100, 100, 15, 8, 7, 12, "Anfangssaldo : ", "OK", "", "12,5",
                        withKeys(NumberKeys, ",-"), true, false),
            pad("12,5", 12));
  EXPECT_EQ(oneButton.backend.now, 1100u);
}

// A text longer than the field (an amount beyond its 12 cells, say) comes back whole, however
// the dialog ends, in both editors.
TEST(InputDialog, ALongerInitialTextStaysWhole) {
  // At 13 characters this is one more than the field's 12. A typed 1 is therefore refused, while
  // Backspace removes the last 0 and the result is filled up to the old 13 characters, not to 12.
  const std::string longer = "-123456789.00";
  struct Case {
    const char* name;
    bool mouse;
    Script script;
    std::string result;
  } cases[] = {
      {"keys: Enter", false, Script().type("1").key(13), longer},
      {"keys: Escape", false, Script().key(27), longer},
      {"keys: Backspace, then Enter", false, Script().key(8).key(13), "-123456789.0 "},
      {"mouse: Enter", true, Script().type("1").key(13), longer},
      {"mouse: OK", true, Script().click(163, 205), longer},
      {"mouse: right button", true, Script().click(400, 400, 2), longer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run(c.script, c.mouse);
    EXPECT_EQ(inputDialog(100, 100, 15, 8, 7, 12, "Anfangssaldo : ", "OK", "", longer, withKeys(NumberKeys, ",-"),
                          true, false),
              c.result);
  }
}
