// The command line of the installer and the launcher: one optional directory, and -h/--help.
#pragma once

// Reads "[DIR]": -h or --help prints `usage` to standard output (answer 0); any other
// argument that starts with "-", or more than one argument, prints it to standard error
// (answer 2). Otherwise answers -1 and sets `directory` to the argument, or to nullptr
// without one. "--" ends the options, so a directory named "-x" can still be given.
int readCommandLine(int argc, char** argv, const char* usage, const char*& directory);
