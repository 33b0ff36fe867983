// i18n.h - the words the user reads, in Russian and in English.
//
// A `texts` record holds 34 numbered slots; the screens pick a slot by its
// number. Slots 0, 26, 28, 31, 32 and 33 are not shown and stay empty.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kd::app {

/// The interface language; any value other than LangEN counts as Russian.
using Lang = int;
inline constexpr Lang LangRU = 0;
inline constexpr Lang LangEN = 1;

struct texts {
  static constexpr size_t kSlots = 34;
  std::array<std::string_view, kSlots> slot;

  std::string_view operator[](size_t index) const { return slot[index]; }
};

/// The English record for LangEN, the Russian one for every other value.
const texts& tr(Lang lang);

}  // namespace kd::app
