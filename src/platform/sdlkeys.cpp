#include "platform/sdlkeys.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/utf8.hpp"

namespace {

// The CP437 code of a typed character, 0 when it has none. The control range and 127 stay
// out (those codes are keys, not characters), except § and ¶, which DOS's German keyboard
// driver typed as 21 and 20.
int typedCp437(char32_t character) {
  const int code = cp437FromUnicode(character);
  if (character == 0x00A7 || character == 0x00B6) return code;
  return code >= 0x20 && code != 0x7F ? code : 0;
}

// The code points of the window's text; malformed bytes are skipped.
std::vector<uint32_t> decodeUtf8(const char* text) {
  std::vector<uint32_t> codes;
  const std::string_view bytes(text);
  for (size_t i = 0; i < bytes.size();) {
    char32_t code = 0;
    if (decodeCodePoint(bytes, i, code)) codes.push_back(static_cast<uint32_t>(code));
  }
  return codes;
}

// The BIOS scan code of an extended key, 0 for none.
int extendedScan(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F1: return 59;
    case SDLK_F2: return 60;
    case SDLK_F3: return 61;
    case SDLK_F4: return 62;
    case SDLK_F5: return 63;
    case SDLK_F6: return 64;
    case SDLK_F7: return 65;
    case SDLK_F8: return 66;
    case SDLK_F9: return 67;
    case SDLK_F10: return 68;
    default: return 0;
  }
}

// The keypad keys that are the cursor block when they type nothing (Num Lock off), as on the
// PC; when they type, their text wins (see takeKeyDown).
int keypadScan(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    default: return 0;
  }
}

// A held Ctrl or left Alt makes a key a combination without a code. Right Alt is AltGr on
// European layouts (and arrives with Ctrl on some systems), so it still types.
bool isCombination(Uint16 mod) {
  if (mod & KMOD_LALT) return true;
  return (mod & KMOD_CTRL) && !(mod & KMOD_RALT);
}

void queueKey(std::deque<InputEvent>& out, int key, int scan) {
  InputEvent event;
  event.type = EventType::Key;
  event.key = key;
  event.scan = scan;
  out.push_back(event);
}

KeyCommand takeKeyDown(KeyState& s, const SDL_KeyboardEvent& key, std::deque<InputEvent>& out) {
  const Uint16 mod = key.keysym.mod;
  const SDL_Keycode sym = key.keysym.sym;
  s.textBlocked = isCombination(mod);
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (sym == SDLK_F11 || (enter && (mod & KMOD_ALT)))
    return key.repeat ? KeyCommand::None : KeyCommand::ToggleFullScreen;
  if (sym == SDLK_PAUSE && (mod & KMOD_CTRL)) {
    InputEvent event;
    event.type = EventType::Break;
    out.push_back(event);
    return KeyCommand::None;
  }
  if (s.textBlocked) return KeyCommand::None;
  if (enter) {
    queueKey(out, 13, 0);
    return KeyCommand::None;
  }
  switch (sym) {
    case SDLK_ESCAPE: queueKey(out, 27, 0); return KeyCommand::None;
    case SDLK_BACKSPACE: queueKey(out, 8, 0); return KeyCommand::None;
    case SDLK_TAB: queueKey(out, 9, 0); return KeyCommand::None;
    default: break;
  }
  if (const int scan = extendedScan(sym)) {
    queueKey(out, 0, scan);
    return KeyCommand::None;
  }
  // Whether a keypad key types shows only in the text event that follows its key event, with
  // the layout's character (a German keypad's decimal key types ","). SDL's Num Lock flag
  // is no guide: it misses a lock set without a key press (numlockx, the desktop's settings).
  s.keypadPending = keypadScan(key.keysym.scancode);
  // The amounts' decimal sign is ",": a US layout's "." there would be dropped (7.5 becomes 75).
  s.decimalKeyDown =
      key.keysym.scancode == SDL_SCANCODE_KP_PERIOD || key.keysym.scancode == SDL_SCANCODE_KP_DECIMAL;
  return KeyCommand::None;
}

void takeText(KeyState& s, const char* text, std::deque<InputEvent>& out) {
  s.keypadPending = 0;
  if (s.textBlocked) return;
  if (s.decimalKeyDown) {
    s.decimalKeyDown = false;
    return queueKey(out, ',', 0);
  }
  for (uint32_t code : decodeUtf8(text)) {
    const int key = typedCp437(code);
    if (key != 0) queueKey(out, key, 0);
  }
}

}  // namespace

KeyCommand translateKeyEvent(KeyState& keys, const SDL_Event& event, std::deque<InputEvent>& out) {
  if (event.type != SDL_TEXTINPUT && event.type != SDL_KEYUP) endKeyEvents(keys, out);
  switch (event.type) {
    case SDL_KEYDOWN:
      return takeKeyDown(keys, event.key, out);
    case SDL_TEXTINPUT:
      takeText(keys, event.text.text, out);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys.textBlocked = false;
      break;
    default:
      break;
  }
  return KeyCommand::None;
}

void endKeyEvents(KeyState& keys, std::deque<InputEvent>& out) {
  if (keys.keypadPending != 0) queueKey(out, 0, keys.keypadPending);
  keys.keypadPending = 0;
  keys.decimalKeyDown = false;
}
