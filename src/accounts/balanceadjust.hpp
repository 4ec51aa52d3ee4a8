// The balance adjustment: a click on the "Endsaldo:" line books the difference to a typed
// closing balance as a "Saldoangleich" booking dated today.
#pragma once

#include "accounts/bookinglist.hpp"

void adjustBalance(EditorState& state);
