// Drives the real screens headless: a script of keys and mouse events on the virtual clock
// of the headless backend, set up as the program would start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headlessbackend.hpp"

// Events one after the other; every key and click moves the script's clock on by `step` ms.
struct Script {
  std::vector<ScriptedEvent> events;
  uint32_t t = 100;
  uint32_t step = 50;

  Script& at(uint32_t ms);
  Script& wait(uint32_t ms);
  Script& key(int code);            // a CP437 code
  Script& extended(int scan);       // 0 + scan code
  Script& type(const std::string& cp437);
  Script& move(int x, int y);
  Script& buttons(int state, int x, int y);  // the button state after a press or release
  Script& click(int x, int y, int button = 1);  // press and release at (x, y)
  Script& breakKey();
  Script& wheel(int notches);        // positive up, negative down
  Script& closeWindow();
};

// The headless backend installed for one test, with input, screen and today reset.
struct HeadlessRun {
  explicit HeadlessRun(const Script& script = Script{}, bool mouse = true,
                       CalendarDate today = CalendarDate{23, 12, 2026});
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;
  HeadlessBackend backend;
};

// The framebuffer compared as a whole (before and after a widget, say).
std::vector<uint8_t> screenCopy();
