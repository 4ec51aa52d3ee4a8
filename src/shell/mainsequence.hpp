// The program's main sequence from start-up to shutdown, with the start-up refusals and
// the one place where a file error ends the run.
#pragma once

// Runs the whole program on the backend that is set; answers the exit code. Messages go to
// standard output, a file error's report to standard error.
int runTalvero();
