// fresh_name.h - new files and folders under names nobody used before.
//
// A temporary name is a fixed part and a random one: the engine's folders
// and files, and the library's output beside its final name, are all made
// here, each try with a fresh random part, never reusing a name that is
// there (it may be another process's).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/random.h"

namespace kd::base {

/// A name "<before><random><after>"; `before` holds the folder too.
struct FreshNameShape {
  std::string_view before = {};
  std::string_view after = {};
  size_t randomLength = 0;
  std::string_view alphabet = kTokenAlphabet;
};

/// Makes an entry under a fresh name of `shape`, up to `attempts` names:
/// `make` makes the entry at the path it is given and answers true, false
/// when something has that name already (another name is tried), or fails,
/// which ends the search. The path made; nullopt when each name was taken.
Result<std::optional<std::string>> MakeUnderFreshName(
    const FreshNameShape& shape, int attempts,
    const std::function<Result<bool>(const std::string& path)>& make);

}  // namespace kd::base
