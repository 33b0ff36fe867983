// detect.h - recognising a recording's kind from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kd::converter {

/// How many bytes recognition looks at.
inline constexpr size_t kDetectBytes = 4096;

/// Whether `sequence` occurs at any offset of `buffer`.
bool bytesContains(std::span<const uint8_t> buffer, std::span<const uint8_t> sequence);

/// The kind of a recording whose first bytes (one read of at most
/// kDetectBytes) are `head`, named by `path` (for its extension).
std::string detectKind(std::span<const uint8_t> head, std::string_view path);

}  // namespace kd::converter
