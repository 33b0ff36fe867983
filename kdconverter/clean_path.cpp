// clean_path.cpp - lexical path cleaning.
#include "kdconverter/clean_path.h"

#include <vector>

#include "base/path.h"

namespace kd::app {

namespace {

using base::IsPathSeparator;
using base::kPathSeparator;

// The length of a leading drive ("C:") or share ("\\server\share") name.
size_t volumeLength(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    return 2;
  }
  if (p.size() >= 5 && IsPathSeparator(p[0]) && IsPathSeparator(p[1]) && !IsPathSeparator(p[2])) {
    size_t i = 3;
    while (i < p.size() && !IsPathSeparator(p[i])) ++i;  // server
    if (i + 1 >= p.size() || IsPathSeparator(p[i + 1])) return 0;
    ++i;
    while (i < p.size() && !IsPathSeparator(p[i])) ++i;  // share
    return i;
  }
  return 0;
}

std::string withSystemSeparators(std::string_view p) {
  std::string out(p);
  for (char& c : out) {
    if (IsPathSeparator(c)) c = kPathSeparator;
  }
  return out;
}

}  // namespace

std::string cleanPath(std::string_view path) {
  const size_t volLen = volumeLength(path);
  const std::string volume = withSystemSeparators(path.substr(0, volLen));
  const std::string_view rest = path.substr(volLen);
  if (rest.empty()) {
    // A bare share is complete; a bare drive means its current folder.
    if (volLen > 2) return volume;
    return volume + ".";
  }
  const bool rooted = IsPathSeparator(rest[0]);
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsPathSeparator(rest[i])) ++i;
    const size_t start = i;
    while (i < rest.size() && !IsPathSeparator(rest[i])) ++i;
    const std::string_view part = rest.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = volume;
  if (rooted) out += kPathSeparator;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += kPathSeparator;
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

std::string joinAndClean(std::string_view dir, std::string_view name) {
  if (dir.empty() && name.empty()) return {};
  // Joined with a trailing separator, a bare drive or share would name its
  // root instead of itself.
  if (name.empty()) return cleanPath(dir);
  return cleanPath(base::JoinPath(dir, name));
}

}  // namespace kd::app
