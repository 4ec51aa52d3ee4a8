// The window's title names the books: the installation directory, the home directory as "~".
#include "shell/windowtitle.hpp"

#include <gtest/gtest.h>

#include <string>

// The closing slash of the path goes, and a leading home becomes ~ only where the name ends there:
// with home /home/ann/, /home/ann/buch/ gives ~/buch, while /home/anna/buch/ under /home/ann stays
// whole. A null, relative or bare / home replaces nothing. Control codes and bytes that are no
// UTF-8 show as \x and two hex digits, so a line feed reads \x0A.
TEST(WindowTitle, NamesTheInstallationWithTheHomeAsTilde) {
  struct Case {
    const char* name;
    std::string installPath;
    const char* home;
    std::string title;
  } cases[] = {
      {"the default installation", "/home/ann/.local/share/talvero/", "/home/ann",
       "Talvero \xE2\x80\x93 ~/.local/share/talvero"},
      {"the home directory itself", "/home/ann/", "/home/ann", "Talvero \xE2\x80\x93 ~"},
      {"a home with a closing slash", "/home/ann/buch/", "/home/ann/", "Talvero \xE2\x80\x93 ~/buch"},
      {"a name that only begins like the home", "/home/anna/buch/", "/home/ann",
       "Talvero \xE2\x80\x93 /home/anna/buch"},
      {"outside the home", "/srv/talvero/", "/home/ann", "Talvero \xE2\x80\x93 /srv/talvero"},
      {"no HOME", "/home/ann/buch/", nullptr, "Talvero \xE2\x80\x93 /home/ann/buch"},
      {"a home of / names no one's home", "/srv/talvero/", "/", "Talvero \xE2\x80\x93 /srv/talvero"},
      {"a relative home is none", "/x/buch/", "x", "Talvero \xE2\x80\x93 /x/buch"},
      {"UTF-8 stays", "/home/ann/B\xC3\xBC" "cher/", "/home/ann", "Talvero \xE2\x80\x93 ~/B\xC3\xBC" "cher"},
      {"control codes and stray bytes escaped", "/tmp/a\nb\x1B\xFC/", "/home/ann",
       "Talvero \xE2\x80\x93 /tmp/a\\x0Ab\\x1B\\xFC"},
      {"the root", "/", "/home/ann", "Talvero \xE2\x80\x93 /"},
  };
  // The trace puts the case's name into a failure, since all cases share one expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(booksTitle(c.installPath, c.home), c.title);
  }
}
