// ps_audio.cpp - the program-stream path: extract the audio, detect its
// law, hand the recording and the audio to the library.
//
// A packet cut by the end of a read waits for the next one, carried from its
// own start code, so trimming the carry never cuts it off.
#include "converter/ps_audio.h"

#include "base/file.h"
#include "base/path.h"
#include "converter/library.h"
#include "converter/paths.h"
#include "converter/ps_packets.h"
#include "converter/stream_io.h"
#include "converter/temp_files.h"

namespace kd::converter {

namespace {

constexpr size_t kReadSize = 1 << 20;
constexpr size_t kCarryCapacity = kReadSize + 65536;
constexpr size_t kTailKeep = 65536;
constexpr double kFrameRate = 25.0;

struct ScanResult {
  size_t carryFrom = 0;  // bytes from here on are carried to the next read
  base::Error error;
};

// Writes every complete audio packet's payload; a packet cut by the end of
// the data is written as far as it goes when `final`, else it waits.
ScanResult scanPackets(std::span<const uint8_t> b, bool final, BufferedWriter& out,
                       uint64_t& total) {
  const size_t n = b.size();
  size_t pos = 0;
  while (n - pos >= 6) {
    const size_t o = findAudioPacket(b, pos);
    if (o == n || n - o < 6) break;
    const uint64_t end = audioPacketEnd(b, o);
    if (end > n) {
      if (!final) return {o, {}};
      if (o + kPSAudioPayloadOffset < n) {
        if (auto err = out.write(b.subspan(o + kPSAudioPayloadOffset))) return {n, err};
        total += n - (o + kPSAudioPayloadOffset);
      }
      return {n, {}};
    }
    if (o + kPSAudioPayloadOffset < end) {
      const size_t length = static_cast<size_t>(end) - (o + kPSAudioPayloadOffset);
      if (auto err = out.write(b.subspan(o + kPSAudioPayloadOffset, length))) return {n, err};
      total += length;
    }
    pos = static_cast<size_t>(end);
  }
  if (final) return {n, {}};
  return {std::max(pos, n > kTailKeep ? n - kTailKeep : 0), {}};
}

}  // namespace

ExtractResult extractMPEGPSAudio(std::string_view input, std::string_view output) {
  base::Result<base::File> in = base::File::Open(input);
  if (!in) return {0, in.error()};
  base::Result<base::File> outFile = base::File::Create(output, base::CreateMode::kTruncate);
  if (!outFile) return {0, outFile.error()};
  BufferedWriter out(*outFile);
  uint64_t total = 0;

  CarryBuffer carry(kCarryCapacity);
  for (;;) {
    base::Result<size_t> got = in->Read(carry.prepare(kReadSize));
    if (!got) return {total, got.error()};
    if (*got == 0) break;
    carry.commit(*got);
    ScanResult scan = scanPackets(carry.bytes(), false, out, total);
    if (scan.error) return {total, scan.error};
    carry.dropFront(scan.carryFrom);
  }
  if (carry.size() >= 6) {
    ScanResult scan = scanPackets(carry.bytes(), true, out, total);
    if (scan.error) return {total, scan.error};
  }
  if (auto err = out.flush()) return {total, err};
  // Data the system has not yet written can still fail here.
  if (auto err = outFile->Close()) return {total, err};
  return {total, {}};
}

base::Error tdvrConvert(std::string_view input, std::string_view output, std::string_view aspect,
                        bool enhance) {
  base::Result<TempFolder> folder = TempFolder::Create("kdconverter-td-");
  if (!folder) return folder.error();
  const std::string audioPath = base::JoinPath(folder->path(), "audio.alaw");
  ExtractResult extracted = extractMPEGPSAudio(input, audioPath);
  if (extracted.error) return extracted.error;
  if (extracted.written == 0) return base::Error::Fail("raw G.711 audio not found");
  const int audioCodec = detectG711(input) == "pcm_mulaw" ? 0 : 1;
  return kdConvert(input, 0, kFrameRate, audioPath, audioCodec, 8000, 1, enhance, aspect, output);
}

}  // namespace kd::converter
