// aac_window.cpp - reading the first channel element's ics_info.
#include "kdffmpeg/aac_window.h"

namespace kd::kdffmpeg {
namespace {

enum ElementId { kSingleChannel = 0, kChannelPair = 1, kData = 4, kFill = 6 };

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), bits_(size * 8) {}

  /// Up to 32 bits, most significant first; none past the end.
  std::optional<uint32_t> Read(int count) {
    if (position_ + static_cast<size_t>(count) > bits_) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      value = (value << 1) | ((data_[position_ / 8] >> (7 - position_ % 8)) & 1u);
    }
    return value;
  }
  bool Skip(size_t count) {
    if (position_ + count > bits_) return false;
    position_ += count;
    return true;
  }
  void AlignToByte() { position_ = (position_ + 7) / 8 * 8; }

 private:
  const uint8_t* data_;
  size_t bits_;
  size_t position_ = 0;
};

std::optional<AacWindow> ReadIcsInfo(BitReader& bits) {
  const auto reserved = bits.Read(1);
  const auto sequence = bits.Read(2);
  const auto shape = bits.Read(1);
  if (!reserved || !sequence || !shape) return std::nullopt;
  return AacWindow{static_cast<WindowSequence>(*sequence), static_cast<int>(*shape)};
}

// Steps over a fill element after its id: a count, escaped above 14, of bytes.
bool SkipFill(BitReader& bits) {
  auto count = bits.Read(4);
  if (!count) return false;
  size_t bytes = *count;
  if (bytes == 15) {
    const auto escape = bits.Read(8);
    if (!escape) return false;
    bytes += *escape - 1;
  }
  return bits.Skip(bytes * 8);
}

// Steps over a data element after its id: tag, alignment flag, byte count.
bool SkipData(BitReader& bits) {
  const auto tag = bits.Read(4);
  const auto align = bits.Read(1);
  auto count = bits.Read(8);
  if (!tag || !align || !count) return false;
  size_t bytes = *count;
  if (bytes == 255) {
    const auto more = bits.Read(8);
    if (!more) return false;
    bytes += *more;
  }
  if (*align) bits.AlignToByte();
  return bits.Skip(bytes * 8);
}

}  // namespace

std::optional<AacWindow> ParseAacWindow(const uint8_t* frame, size_t size) {
  BitReader bits(frame, size);
  for (;;) {
    const auto id = bits.Read(3);
    if (!id) return std::nullopt;
    switch (*id) {
      case kSingleChannel: {
        // Element tag, then the channel's global gain before its ics_info.
        if (!bits.Read(4) || !bits.Read(8)) return std::nullopt;
        return ReadIcsInfo(bits);
      }
      case kChannelPair: {
        const auto tag = bits.Read(4);
        const auto commonWindow = bits.Read(1);
        if (!tag || !commonWindow) return std::nullopt;
        // A shared window comes first; else the first channel's gain precedes its own.
        if (!*commonWindow && !bits.Read(8)) return std::nullopt;
        return ReadIcsInfo(bits);
      }
      case kFill:
        if (!SkipFill(bits)) return std::nullopt;
        break;
      case kData:
        if (!SkipData(bits)) return std::nullopt;
        break;
      default:
        return std::nullopt;
    }
  }
}

}  // namespace kd::kdffmpeg
