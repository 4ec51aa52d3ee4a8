// Bytes from outside (a file's name, a command-line argument, a damaged file's garbage) as a
// line on a terminal may show them.
#pragma once

#include <string>

// Valid UTF-8 stays; control codes and stray bytes are written as \xHH, a backslash as \\.
std::string printableText(const std::string& bytes);
