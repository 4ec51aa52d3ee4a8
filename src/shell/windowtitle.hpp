// The window's title: which books the window shows, for a user who keeps more than one set.
#pragma once

#include <string>

// "Talvero – " and the installation directory (UTF-8), without its closing "/", the home
// directory written "~"; control codes and bytes that are no UTF-8 written as \xHH. `home`
// is $HOME, or null.
std::string booksTitle(const std::string& installPath, const char* home);
