#pragma once

// Wakes the window's event wait from a signal handler. The handler may only use
// async-signal-safe calls, so it writes a byte into a pipe; the window backend reads the pipe
// on a thread of its own and turns each byte into an event, which ends the wait.

// Opens the pipe once; call before installing handlers that wake. Idempotent.
void openWakeupPipe();
// Async-signal-safe; does nothing while the pipe is not open or is full (a wake-up is pending).
void wakeFromSignal();
// The pipe's end to read, -1 while it is not open.
int wakeupReadEnd();
// Ends a reader blocked on wakeupReadEnd(): it reads StopReaderByte.
void stopWakeupReader();
// The byte of stopWakeupReader(); wakeFromSignal() writes another.
constexpr char StopReaderByte = 'x';
