// tv: the bookkeeping program in its desktop window. Takes no arguments; reads tv.ini in
// the directory it is started from.
#include "platform/backend.hpp"
#include "platform/input.hpp"
#include "platform/sdlbackend.hpp"
#include "shell/mainsequence.hpp"
#include "store/changeset.hpp"

int main() {
  SdlBackend window;
  setBackend(&window);
  // Whatever the user has confirmed is on disk before the program waits for more input.
  setInputWaitHook(commitAtInputWait);
  const int code = runTalvero();
  setBackend(nullptr);
  return code;
}
