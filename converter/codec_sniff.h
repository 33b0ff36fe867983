// codec_sniff.h - telling H.264 from H.265 by their parameter sets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kd::converter {

inline constexpr size_t kSniffBytes = 512 * 1024;

/// 265, 264 or 0 (not decided) for the first start code whose NAL header
/// byte is an H.265 VPS/SPS/PPS or an H.264 SPS/PPS.
int sniffElementaryCodec(std::span<const uint8_t> bytes);

/// The same over the first 512 KiB of a file; 0 when it cannot be read.
int detectElementaryCodec(std::string_view path);

}  // namespace kd::converter
