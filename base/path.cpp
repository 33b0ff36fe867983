// path.cpp - path texts.
#include "base/path.h"

namespace kd::base {

std::string_view Extension(std::string_view path) {
  // Scanning from the end, a separator met before any "." means the last element has no extension:
  // "a.b/c" gives "".
  for (size_t i = path.size(); i-- > 0;) {
    if (IsPathSeparator(path[i])) return {};
    // A leading dot counts too: ".bashrc" gives ".bashrc".
    if (path[i] == '.') return path.substr(i);
  }
  return {};
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  // No separator is added when dir already ends with one: "a/" and "b" give "a/b".
  if (!IsPathSeparator(out.back())) out += kPathSeparator;
  out += name;
  return out;
}

std::string DirName(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
  if (end == 0) {
    // "C:name" stays on its drive.
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
    return ".";
  }
  // Separators before the last element are trimmed: "a//b" gives "a", while "/b" stops at cut 1
  // and keeps "/".
  size_t cut = end;
  while (cut > 1 && IsPathSeparator(path[cut - 1])) --cut;
  // A root keeps its separator: "/", "C:\".
  if (cut == 1 && IsPathSeparator(path[0])) return std::string(path.substr(0, 1));
  // "C:\x" trims to cut 2 and so gives "C:\", taking back the separator just trimmed.
  if (cut == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, cut));
}

std::string_view BaseName(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsPathSeparator(path[i])) return path.substr(i + 1);
  }
  return path;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace kd::base
