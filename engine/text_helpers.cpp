// SPDX-License-Identifier: MIT
#include "engine/text_helpers.h"

namespace pelorin {

std::string FolderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "./";
  return std::string(path.substr(0, slash + 1));
}

std::string WithOneSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The loop stops at one character, so "//" arrives as "/" and must not gain a second slash,
  // while "/a//" arrives as "/a".
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace pelorin
