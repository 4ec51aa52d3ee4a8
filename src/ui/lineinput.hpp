// One-line input fields of a fixed length: editLine, edited from the keyboard and ended by
// an end marker, and inputDialog, a box with a prompt, one field and one or two buttons.
#pragma once

#include <bitset>
#include <string>

// The character codes 0..255 a field accepts.
using KeySet = std::bitset<256>;

// Names and memo texts: 8, 13, 27, blank to '>', A-Z, a-z, the CP437 umlauts and ß.
extern const KeySet TextKeys;
// Numbers, amounts and dates: 8, 13, 27, '0'-'9' and 'S' (the Del key's scan code).
extern const KeySet NumberKeys;

// A key set with the characters of `extra` added.
KeySet withKeys(KeySet keys, const std::string& extra);

// The last character of editLine's result after a key ending: '@' after Up or Left,
// '#' after Enter, Right or Down, '~' after Escape. A mouse ending has none.
constexpr char EndMarkerBack = '@';
constexpr char EndMarkerForward = '#';
constexpr char EndMarkerCancel = '~';

// A key outside the field's set, or typed into a full field, sounds the short beep (3000 Hz,
// 100 ms) in both editors. (x, y) is the first cell's top left. Returns the text padded with blanks to maxLength,
// followed by the end marker when a key ended editing. An initial text longer than the field
// is shown and kept whole: the text is then padded to its length instead, so a result is
// never shorter than the text the field was opened with. A key of endingKeys ends editing
// too, the text kept, and is itself the end marker (a dialog's Tab, or its hot letter).
std::string editLine(int x, int y, int textColour, int bodyColour, int fieldColour, int maxLength,
                     const std::string& initial, const KeySet& allowedKeys, const KeySet& endingKeys = KeySet{});

// The text of editLine's result without its end marker, if it has one; `maxLength` and
// `initial` as editLine was given them.
std::string withoutEndMarker(const std::string& result, int maxLength, const std::string& initial);

// The end marker of editLine's result, 0 when a click ended editing.
char endMarkerOf(const std::string& result, int maxLength, const std::string& initial);

// The entered text padded with blanks to maxLength (or to a longer initial text's length, as
// editLine pads); the initial text so padded when cancelled.
std::string inputDialog(int x, int y, int textColour, int bodyColour, int tabColour, int maxLength,
                        const std::string& prompt, const std::string& button1, const std::string& button2,
                        const std::string& initial, const KeySet& allowedKeys, bool saveBackground,
                        bool reveal);
