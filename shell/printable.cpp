// printable.cpp - the printable test over the generated ranges.
#include "shell/printable.h"

#include <algorithm>

namespace kd::shell {

bool isPrintable(uint32_t cp) {
  std::span<const codePointRange> ranges = printableRanges();
  auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                             [](uint32_t c, const codePointRange& r) { return c < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

}  // namespace kd::shell
