// A piece of work that blocks until a person answers it (the message window of a refusal),
// run in a child process, so that the program stays in charge of its own end: SIGTERM and
// SIGHUP end the work and the program goes on as after the answer, and a program killed
// outright takes the child and whatever it started along. The child holds none of the
// program's descriptors, so nothing the program had open (the books' lock) outlives it.
#pragma once

#include <functional>

// Runs `work` in the child and returns once it has ended, or has been ended by SIGTERM or
// SIGHUP (taken here: the caller goes on as if the work had ended by itself). Call with no
// other thread running that would take those signals. Runs `work` here when no child can be
// made.
void runInHelperProcess(const std::function<void()>& work);
