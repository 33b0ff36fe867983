// fresh_name.cpp - random names, tried until one is free.
#include "base/fresh_name.h"

namespace kd::base {

Result<std::optional<std::string>> MakeUnderFreshName(
    const FreshNameShape& shape, int attempts,
    const std::function<Result<bool>(const std::string& path)>& make) {
  // With attempts zero or less the loop never runs, and the result is nullopt, the same answer as
  // when every name was taken.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    Result<std::string> token = RandomToken(shape.randomLength, shape.alphabet);
    // A failed random draw or a failed make ends the search at once; only a false answer from make
    // moves on to a new name.
    if (!token) return token.error();
    std::string path = std::string(shape.before) + *token + std::string(shape.after);
    Result<bool> made = make(path);
    if (!made) return made.error();
    if (*made) return std::optional<std::string>(std::move(path));
  }
  return std::optional<std::string>();
}

}  // namespace kd::base
