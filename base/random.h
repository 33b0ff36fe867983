// random.h - unguessable names from the system's random source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::base {

inline constexpr std::string_view kTokenAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

/// `length` characters from `alphabet` (1 to 256 of them), each equally
/// likely, drawn from the operating system's cryptographic random source
/// (getrandom, BCryptGenRandom).
Result<std::string> RandomToken(size_t length, std::string_view alphabet = kTokenAlphabet);

}  // namespace kd::base
