// punycode.h - Punycode, the ASCII spelling of international host names:
// one label decoded, and a whole host name in its Unicode form.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::shell {

/// Decodes one Punycode label (without its "xn--") to UTF-8.
base::Result<std::string> decodePunycode(std::string_view label);

/// The Unicode form of a host name, label by label: each "xn--" label
/// (any letter case) decoded, the others and an IP literal ("[...]") kept.
base::Result<std::string> unicodeHost(std::string_view host);

}  // namespace kd::shell
