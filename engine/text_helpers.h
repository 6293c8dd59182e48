// SPDX-License-Identifier: MIT
#pragma once
// Small helpers on paths and UTF-16 text that the engine's parts, and the
// view, share: one definition of what a folder, a line and a surrogate are.

#include <string>
#include <string_view>

namespace pelorin {

// --- Paths: byte strings, folders separated by "/" ---

// The folder part of path, ending in "/": "/a/b/" for "/a/b/c", "/" for
// "/c", and "./" for a bare name.
std::string FolderOf(std::string_view path);

// folder ending in exactly one "/" (repeated final slashes folded); "/"
// for the root and for an empty folder.
std::string WithOneSlash(std::string folder);

// --- Lines ---

// Calls line(text of the line) for every line of text, in order. A line
// ends at CR LF, a lone CR or a lone LF; a break at the very end starts no
// further line, and an empty text has no line.
template <typename Char, typename LineFn>
void ForEachLine(std::basic_string_view<Char> text, LineFn&& line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != Char('\r') && c != Char('\n')) continue;
    line(text.substr(start, i - start));
    if (c == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) line(text.substr(start));
}

// --- UTF-16 code units ---

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

}  // namespace pelorin
