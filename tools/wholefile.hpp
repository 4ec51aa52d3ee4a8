// The build tools' way of writing their output: whole under a new name, then renamed, so that
// a failed build leaves no half file behind under the real name.
#pragma once

#include <string>

// Writes `text` to `output`; false, with a line naming `tool` on standard error, when it fails.
bool writeWholeFile(const char* tool, const std::string& output, const std::string& text);
