/*
 * Loops over input events, putting each key but Escape to the caller's filter.
 */
#include "ui/listinput.hpp"

#include "platform/input.hpp"

ListInput nextListInput(bool (*acts)(int key, bool extended)) {
  ListInput answer;
  for (;;) {
    const UserInput input = nextUserInput(Clicks | WheelTurn);
    if (!input.keyed) {
      answer.buttons = input.buttons;
      answer.notches = input.notches;
      return answer;
    }
    answer.key = readKeyCode(answer.extended);
    answer.escape = answer.key == 27 && !answer.extended;
    if (answer.escape || acts(answer.key, answer.extended)) return answer;
    // Cleared so that a mouse event after a rejected key still reports key 0.
    answer.key = 0;
  }
}
