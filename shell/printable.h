// printable.h - which typed characters are inserted as text.
#pragma once

#include <cstdint>
#include <span>

namespace kd::shell {

struct codePointRange {
  uint32_t first, last;  // both included
};

/// The printable code points in ascending order: letters, marks, numbers,
/// punctuation, symbols and the ASCII space.
const std::span<const codePointRange> printableRanges();

/// Whether a typed code point is inserted: other spaces, controls, format
/// characters, private-use and unassigned code points and surrogates are not.
bool isPrintable(uint32_t codePoint);

}  // namespace kd::shell
