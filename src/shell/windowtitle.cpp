#include "shell/windowtitle.hpp"

#include "platform/printabletext.hpp"

namespace {

std::string withoutClosingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string booksTitle(const std::string& installPath, const char* home) {
  std::string path = withoutClosingSlashes(installPath);
  // A home of "/" or a relative one would turn every path, or none that is meant, into "~".
  const std::string homePath = home ? withoutClosingSlashes(home) : "";
  if (homePath.size() > 1 && homePath[0] == '/' && path.compare(0, homePath.size(), homePath) == 0 &&
      (path.size() == homePath.size() || path[homePath.size()] == '/'))
    path = "~" + path.substr(homePath.size());
  return "Talvero \xE2\x80\x93 " + printableText(path);
}
