/*
 * Passes the refusal beep to playTone, its pitch and length fixed here.
 */
#include "ui/refusal.hpp"

#include "platform/screen.hpp"

void refuse() { playTone(3000, 100); }
