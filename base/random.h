// random.h - unguessable names from the system's random source.
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"

namespace kd::base {

/// `length` characters from [0-9a-z], drawn from the operating system's
/// cryptographic random source (getrandom, BCryptGenRandom).
Result<std::string> RandomToken(size_t length);

}  // namespace kd::base
