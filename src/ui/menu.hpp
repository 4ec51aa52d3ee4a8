// The pop-up menu: a title and one raised row per item in a shadowed panel, chosen by digit
// keys, or Up/Down and Enter, and with a mouse also by clicking. Every menu of the program is
// this widget.
#pragma once

#include <array>
#include <string>

// Entry 0 is the title, entries 1, 2, ... the items; the list ends at the first empty entry.
using MenuItems = std::array<std::string, 16>;

// The one shared buffer the callers fill.
extern MenuItems menuItems;

// Fills menuItems with a title and items and empties every entry behind them.
void setMenuItems(const std::string& title, std::initializer_list<std::string> items);

// The chosen item 1..n-1, or 0 when left without a choice (the digit 0, Escape without a
// mouse, the right button); with a mouse, Escape chooses the last item.
int popupMenu(int x, int y, int textColour, int bodyColour, int itemColour, const MenuItems& items,
              bool saveBackground, bool reveal);
