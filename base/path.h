// path.h - path texts, as UTF-8.
//
// Windows accepts both "\" and "/" between elements and these helpers do too
// on every system when splitting; joining uses the system's own separator.
#pragma once

#include <string>
#include <string_view>

namespace kd::base {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

/// The text from the last "." to the end, when no separator follows that
/// "."; otherwise "" (the path has no extension). Letter case is kept.
std::string_view Extension(std::string_view path);

/// `dir` and `name` with one separator between them; `name` alone when
/// `dir` is empty. Neither part is cleaned ("..", "." and doubled
/// separators stay): app::joinAndClean is the join that cleans.
std::string JoinPath(std::string_view dir, std::string_view name);

/// Everything before the last separator, without trailing separators; "."
/// when there is no separator. A root keeps its separator ("/", "C:\").
std::string DirName(std::string_view path);

/// The last element, after the last separator.
std::string_view BaseName(std::string_view path);

/// ASCII lower-casing, for comparing extensions.
std::string AsciiLower(std::string_view text);

}  // namespace kd::base
