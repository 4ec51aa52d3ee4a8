// tv: the bookkeeping program in its desktop window. Takes no arguments; reads tv.ini in
// the directory it is started from.
#include "platform/backend.hpp"
#include "platform/sdlbackend.hpp"
#include "shell/mainsequence.hpp"

int main() {
  SdlBackend window;
  setBackend(&window);
  const int code = runTalvero();
  setBackend(nullptr);
  return code;
}
