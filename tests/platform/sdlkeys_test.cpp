/*
 * Checks how SDL key and text events become DOS key codes, with no window and no SDL event queue
 * in between. Each table entry lists presses that are turned into SDL events and passed straight
 * to translateKeyEvent, which fills a queue of InputEvents and returns the full screen command.
 * The queue is then written out as short strings and compared with the expected list. The presses
 * of one entry share one KeyState, so their order matters; the next entry starts with a fresh one.
 */
#include "platform/sdlkeys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A key as SDL's X11 driver reports it: its key event, the text it types if any, its release.
struct Press {
  // Scancode and sym stay a US pair even where the text is German: "ä" comes with
  // SDL_SCANCODE_APOSTROPHE and SDLK_QUOTE, so the expected 132 can come from the text alone.
  SDL_Scancode scancode;
  SDL_Keycode sym;
  // Goes into the key events only, as SDL's text event has no modifier field. That Ctrl+A with the
  // text "a" makes nothing therefore rests on the key event sent before the text.
  Uint16 mod = KMOD_NONE;
  // Null sends no text event at all, which is how a keypad key acting as a cursor key is told from
  // one that types.
  const char* text = nullptr;
  // Sets SDL's repeat flag and nothing else: translate() still sends a release after each press,
  // so a key counts as held by this flag alone.
  bool repeat = false;
};

struct Case {
  const char* what;
  std::vector<Press> presses;
  std::vector<std::string> out;  // "13" a code, "0+72" an extended key, "break", "full screen"
};

// "full screen" is noted while the events are fed, the keys only after the last one, so an entry
// mixing both would list "full screen" first whatever the order pressed.
std::vector<std::string> translate(const std::vector<Press>& presses) {
  KeyState keys;
  std::deque<InputEvent> queued;
  std::vector<std::string> out;
  const auto take = [&](const SDL_Event& event) {
    if (translateKeyEvent(keys, event, queued) == KeyCommand::ToggleFullScreen) out.push_back("full screen");
  };
  for (const Press& press : presses) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = press.repeat ? 1 : 0;
    event.key.keysym.scancode = press.scancode;
    event.key.keysym.sym = press.sym;
    event.key.keysym.mod = press.mod;
    take(event);
    if (press.text) {
      // SDL_Event is a union: writing the text into the key's event would overwrite the fields its
      // release below still needs.
      SDL_Event typed{};
      typed.type = SDL_TEXTINPUT;
      SDL_strlcpy(typed.text.text, press.text, sizeof(typed.text.text));
      take(typed);
    }
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    take(event);
  }
  // Must come before the queue is read, so that whatever it still adds for the last press is
  // compared too.
  endKeyEvents(keys, queued);
  for (const InputEvent& event : queued) {
    // A break is told by its type before its key is looked at. Everything else is taken for a key:
    // key 0 with scan 72 gives "0+72", key 13 gives "13", its scan code left out.
    if (event.type == EventType::Break)
      out.push_back("break");
    else if (event.key == 0)
      out.push_back("0+" + std::to_string(event.scan));
    else
      out.push_back(std::to_string(event.key));
  }
  return out;
}

// Some entries differ only in what decides the result. SDL_SCANCODE_KP_PERIOD gives 44 with the
// text ".", but 0+83 without text, while SDL_SCANCODE_KP_DECIMAL without text gives nothing.
const Case cases[] = {
    {"letters by their text", {{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a"}, {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A"}},
     {"97", "65"}},
    {"umlauts and sharp s in CP437",
     {{SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_NONE, "ä"},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_LSHIFT, "Ö"},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_NONE, "ü"},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, "ß"}},
     {"132", "153", "129", "225"}},
    {"section and pilcrow as the German DOS driver typed them",
     {{SDL_SCANCODE_3, SDLK_3, KMOD_LSHIFT, "§"}, {SDL_SCANCODE_3, SDLK_3, KMOD_RALT, "¶"}}, {"21", "20"}},
    {"text of several characters, those without a CP437 code left out",
     {{SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "€"}, {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, "x\x7f\x01y"}},
     {"120", "121"}},
    {"AltGr types, also when it comes with Ctrl",
     {{SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@"}, {SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL, "@"}}, {"64", "64"}},
    {"Ctrl and left Alt combinations make nothing",
     {{SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "a"},
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x"},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_RCTRL},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL}},
     {}},
    {"Enter and keypad Enter", {{SDL_SCANCODE_RETURN, SDLK_RETURN}, {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER}},
     {"13", "13"}},
    {"Escape, Backspace, Tab",
     {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}, {SDL_SCANCODE_TAB, SDLK_TAB}},
     {"27", "8", "9"}},
    {"arrows",
     {{SDL_SCANCODE_UP, SDLK_UP},
      {SDL_SCANCODE_DOWN, SDLK_DOWN},
      {SDL_SCANCODE_LEFT, SDLK_LEFT},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LSHIFT}},
     {"0+72", "0+80", "0+75", "0+77"}},
    {"the cursor block",
     {{SDL_SCANCODE_HOME, SDLK_HOME},
      {SDL_SCANCODE_END, SDLK_END},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
      {SDL_SCANCODE_INSERT, SDLK_INSERT},
      {SDL_SCANCODE_DELETE, SDLK_DELETE}},
     {"0+71", "0+79", "0+73", "0+81", "0+82", "0+83"}},
    {"held keys repeat", {{SDL_SCANCODE_DOWN, SDLK_DOWN}, {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, true}},
     {"0+80", "0+80"}},
    {"F1 to F10",
     {{SDL_SCANCODE_F1, SDLK_F1},
      {SDL_SCANCODE_F2, SDLK_F2},
      {SDL_SCANCODE_F3, SDLK_F3},
      {SDL_SCANCODE_F4, SDLK_F4},
      {SDL_SCANCODE_F5, SDLK_F5},
      {SDL_SCANCODE_F6, SDLK_F6},
      {SDL_SCANCODE_F7, SDLK_F7},
      {SDL_SCANCODE_F8, SDLK_F8},
      {SDL_SCANCODE_F9, SDLK_F9},
      {SDL_SCANCODE_F10, SDLK_F10}},
     {"0+59", "0+60", "0+61", "0+62", "0+63", "0+64", "0+65", "0+66", "0+67", "0+68"}},
    {"keypad typing: its digits, the decimal key a comma whatever the layout gives",
     {{SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1"},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ","},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, "."},
      {SDL_SCANCODE_KP_DECIMAL, SDLK_KP_DECIMAL, KMOD_NUM, "."},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, "+"}},
     {"49", "56", "44", "44", "44", "43"}},
    {"the main block's point stays a point after the keypad's decimal key",
     {{SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, "."}, {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, "."}},
     {"44", "46"}},
    {"keypad typing nothing is the cursor block, whatever SDL's Num Lock flag says",
     {{SDL_SCANCODE_KP_8, SDLK_KP_8},
      {SDL_SCANCODE_KP_2, SDLK_KP_2},
      {SDL_SCANCODE_KP_4, SDLK_KP_4},
      {SDL_SCANCODE_KP_6, SDLK_KP_6},
      {SDL_SCANCODE_KP_7, SDLK_KP_7},
      {SDL_SCANCODE_KP_1, SDLK_KP_1},
      {SDL_SCANCODE_KP_9, SDLK_KP_9},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM}},
     {"0+72", "0+80", "0+75", "0+77", "0+71", "0+79", "0+73", "0+81", "0+82", "0+83"}},
    {"keypad 5 without Num Lock and the keypad decimal of other layouts make nothing",
     {{SDL_SCANCODE_KP_5, SDLK_KP_5}, {SDL_SCANCODE_KP_DECIMAL, SDLK_KP_DECIMAL}}, {}},
    {"keypad typing with SDL's Num Lock flag off", {{SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, "9"}}, {"57"}},
    {"Ctrl+Pause is the break, Pause alone nothing",
     {{SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL}, {SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE}}, {"break"}},
    {"F11 and Alt+Enter switch full screen, not again while held",
     {{SDL_SCANCODE_F11, SDLK_F11},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, nullptr, true},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT}},
     {"full screen", "full screen", "full screen"}},
    {"keys without a DOS code",
     {{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
      {SDL_SCANCODE_F12, SDLK_F12},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN},
      {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION},
      {SDL_SCANCODE_LGUI, SDLK_LGUI}},
     {}},
};

// Whole lists are compared, so an extra, missing or swapped key fails, and an empty list demands
// silence. EXPECT_EQ lets the remaining entries run after a failure.
TEST(SdlKeyTable, EachKeyMakesItsDosCodes) {
  for (const Case& c : cases) EXPECT_EQ(translate(c.presses), c.out) << c.what;
}

}  // namespace
