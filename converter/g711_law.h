// g711_law.h - telling G.711 A-law from µ-law by the bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kd::converter {

/// How many of the bytes equal `value`.
size_t countByte(std::span<const uint8_t> bytes, uint8_t value);

/// The recorders' counting rule: µ-law when bytes of 0xF0 and above outnumber
/// those from 0xD0 to 0xDA, or when 0xFF outnumbers twice 0xD5; else A-law.
std::string countingRuleG711(std::span<const uint8_t> payload);

/// "pcm_alaw" or "pcm_mulaw" for one audio payload.
///
/// Counting the bytes near each law's silence code is right for quiet
/// audio, where they dominate, and is kept there. At ordinary levels it is
/// often wrong, so there the law whose decoding of the bytes gives the
/// smoother signal wins; the counting rule breaks a tie.
std::string decideG711(std::span<const uint8_t> payload);

}  // namespace kd::converter
