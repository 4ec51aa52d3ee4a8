// What the user does next in a list that the keys and the mouse both work: a click or a turn
// of the wheel, or one of the keys the list acts on (the others are read and passed over).
#pragma once

struct ListInput {
  int key = 0;  // 0 when the mouse ended the wait
  bool extended = false;
  bool escape = false;
  int buttons = 0;
  int notches = 0;
};

// Waits for the user; `acts` tells the keys the list takes (Escape always ends the wait).
ListInput nextListInput(bool (*acts)(int key, bool extended));
