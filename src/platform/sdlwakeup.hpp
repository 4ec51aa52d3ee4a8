// The thread that lets a signal end the window's wait: it turns the bytes the program's
// signal handlers write into their pipe (wakeup.hpp) into SDL events.
#pragma once

#include <thread>

// Starts the reader when the pipe can be opened; the thread stays unjoinable otherwise.
void startWakeupThread(std::thread& reader);
// Ends and joins the reader; before SDL_Quit, as it pushes events.
void stopWakeupThread(std::thread& reader);
