// clean_path.h - the platform's path join: join, then clean.
//
// Both "\" and "/" separate elements on every system; the result uses the
// system's own separator. Cleaning removes doubled separators and "."
// elements and resolves ".." against the element before it; a ".." above a
// root is dropped, one at the start of a relative path kept. A drive ("C:")
// or a share ("\\server\share") at the start stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace kd::app {

/// The cleaned path; "." for an empty or fully cancelled relative path.
std::string cleanPath(std::string_view path);

/// `dir` and `name` joined by one separator and cleaned; an empty part is
/// left out, and two empty parts give "". For paths a user gave (the output
/// folder, the home folder); base::JoinPath, which keeps its parts as they
/// are, joins the names the program makes itself.
std::string joinAndClean(std::string_view dir, std::string_view name);

}  // namespace kd::app
