// detect.cpp - DetectFormat and its rules.
#include "converter/detect.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "converter/bv_parse.h"
#include "converter/byte_reader.h"
#include "converter/converter.h"
#include "converter/xmeye_parse.h"

namespace kd::converter {

namespace {

constexpr std::array<uint8_t, 4> kPackStart = {0x00, 0x00, 0x01, 0xBA};
constexpr std::array<uint8_t, 4> kTDSTMarker = {'T', 'D', 'S', 'T'};
// The range is half-open, and all four marker bytes must lie inside it, so the marker's last
// possible start is 156.
constexpr size_t kTDSTFirst = 112;  // the marker lies in bytes [112, 160)
constexpr size_t kTDSTEnd = 160;
constexpr std::array<uint8_t, 3> kStartCode = {0x00, 0x00, 0x01};
// Each entry is the 3-byte start code followed by one XMeye marker byte; a match at any offset of
// the head counts.
constexpr std::array<uint8_t, 4> kXMStartCodes[] = {{0x00, 0x00, 0x01, kXMTimeMark},
                                                    {0x00, 0x00, 0x01, kXMAudio},
                                                    {0x00, 0x00, 0x01, kXMVideoWithTime},
                                                    {0x00, 0x00, 0x01, kXMVideo}};
constexpr std::string_view kXMSignature = "264DV";
constexpr std::string_view kPlainStreamExtensions[] = {".h264", ".h265", ".264", ".265"};

bool startsWith(std::span<const uint8_t> head, std::span<const uint8_t> prefix) {
  return head.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), head.begin());
}

}  // namespace

bool bytesContains(std::span<const uint8_t> buffer, std::span<const uint8_t> sequence) {
  return std::search(buffer.begin(), buffer.end(), sequence.begin(), sequence.end()) !=
         buffer.end();
}

std::string detectKind(std::span<const uint8_t> head, std::string_view path) {
  const size_t n = head.size();
  // Checked first, so a BV head wins even when it also holds XMeye start codes.
  if (ByteReader(head).at(kBVHeadMagicOffset).le32() == kBVMagic) return "bv";
  // The TDST marker counts only after a pack start at offset 0. With n = 116 the searched slice is
  // [112, 116), which holds the marker exactly; with n from 112 to 115 it is too short to match.
  if (n >= kTDSTFirst && startsWith(head, kPackStart) &&
      bytesContains(head.subspan(kTDSTFirst, std::min(n, kTDSTEnd) - kTDSTFirst), kTDSTMarker)) {
    return "tdvr";
  }
  // These start codes are accepted anywhere in the head, whatever the path's extension.
  for (const auto& code : kXMStartCodes) {
    if (bytesContains(head, code)) return "xmeye";
  }
  // The text signature counts only at offset 0, and only when the head is at least as long as it.
  if (n >= kXMSignature.size() &&
      std::memcmp(head.data(), kXMSignature.data(), kXMSignature.size()) == 0) {
    return "xmeye";
  }
  // The extension is lowercased, so ".H264" matches the lowercase list.
  const std::string extension = base::AsciiLower(base::Extension(path));
  const bool plainStream =
      std::find(std::begin(kPlainStreamExtensions), std::end(kPlainStreamExtensions), extension) !=
      std::end(kPlainStreamExtensions);
  // A four-byte start code 00 00 00 01 also matches here, since it contains the three-byte form.
  if (plainStream && bytesContains(head, kStartCode)) return "xmeye";
  return "unknown";
}

std::string DetectFormat(std::string_view path) {
  // Never waits on a named pipe or a device: they are no recordings.
  base::Result<base::File> file = base::File::OpenRegular(path);
  // A file that cannot be opened as a regular file gives "unknown" rather than an error.
  if (!file) return "unknown";
  std::array<uint8_t, kDetectBytes> head;
  // One read only; a failed read counts as one that delivered nothing.
  base::Result<size_t> got = file->Read(head);
  // A short file gives a shorter head; no second read is tried to fill it.
  const size_t n = got ? *got : 0;
  return detectKind(std::span(head).first(n), path);
}

}  // namespace kd::converter
