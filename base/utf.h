// utf.h - conversions between UTF-8 (all text in memory) and UTF-16 (what
// Windows names files and windows with).
//
// Malformed input never fails: each bad sequence becomes U+FFFD, so a
// conversion always yields text.
#pragma once

#include <string>
#include <string_view>

namespace kd::base {

std::u16string Utf8ToUtf16(std::string_view utf8);
/// UTF-8 to code points, strictly: an overlong form, an encoded surrogate,
/// a value above U+10FFFF, a cut sequence or a stray byte each give U+FFFD
/// for its first byte and decoding resumes at the next, so a valid character
/// after a broken one is never swallowed. The result holds no surrogates.
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
/// Code points to UTF-8 by way of UTF-16, as the system spells them: one
/// above U+FFFF becomes a surrogate pair, a surrogate alone U+FFFD.
std::string Utf32ToUtf8(std::u32string_view points);

#ifdef _WIN32
/// The same, in the wchar_t spelling of the Win32 API (16 bits on Windows).
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
#endif

}  // namespace kd::base
