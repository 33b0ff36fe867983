// environment.h - the process's environment variables, as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace kd::base {

/// The variable's value, or nothing when it is not set.
std::optional<std::string> GetEnv(std::string_view name);
Error SetEnv(std::string_view name, std::string_view value);
Error UnsetEnv(std::string_view name);

}  // namespace kd::base
