#include "periodic/adjustment.hpp"

// Posting due bookings, taking over planned ones and creating the next occurrences of
// recurring bookings come with the booking editor; until then there is nothing to bring
// up to date.
void runAccountAdjustment() {}
