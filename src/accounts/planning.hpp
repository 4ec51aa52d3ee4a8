// The third button of the booking editor: the planning view of an account, moving a booking
// into the plan and taking a planned booking over into the account.
#pragma once

#include "accounts/bookinglist.hpp"

// "  Planung  " in the account view: moves the marked booking (if any) into the plan, writes
// the plan's header from the account's balance, runs the editor on the plan and rebuilds the
// account screen when it ends.
void openPlanningView(EditorState& state);

// "Übernehmen " in the planning view: moves the marked planned booking into the account.
void takeOverPlanned(EditorState& state);
