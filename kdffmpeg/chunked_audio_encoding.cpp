// chunked_audio_encoding.cpp - the workers' chunks and their splicing.
#include "kdffmpeg/chunked_audio_encoding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "kdffmpeg/audio_chunk_encoder.h"
#include "kdffmpeg/audio_chunk_joiner.h"
#include "kdffmpeg/ordered_pool.h"

namespace kd::kdffmpeg {
namespace {

constexpr int kMaxAudioWorkers = 4;
// Three workers keep 8 kHz mono ahead of the video read beside it (with two
// the audio set the pace); each further one holds another encoder (about
// 2 MiB) for nothing. Streams with more samples a second take more.
constexpr int kWorkersPer8kHzChannel = 3;
constexpr double kChunkSeconds = 60;

EncodedChunk EncodeChunk(const ChunkedAudioInput& input, const ChunkPlan& plan, size_t chunk,
                         std::unique_ptr<AudioChunkEncoder> opened, const std::atomic<bool>& stop) {
  EncodedChunk result;
  result.chunk = chunk;
  result.firstPacket = plan.FirstKept(chunk);
  auto encoder = opened ? base::Result<std::unique_ptr<AudioChunkEncoder>>(std::move(opened))
                        : AudioChunkEncoder::Open(input.settings);
  if (!encoder) {
    result.error = encoder.error();
    return result;
  }
  auto file = input.open();
  if (!file) {
    result.error = file.error();
    return result;
  }
  const int64_t first = plan.ReadStart(chunk);
  const auto offset = static_cast<uint64_t>(std::max<int64_t>(0, input.skipSamples) + first) *
                      static_cast<uint64_t>(input.settings.channels);
  if (SeekTo(file->get(), offset)) {
    result.error = base::Error::Fail("cannot read " + input.shownName);
    return result;
  }
  const int64_t kept = result.firstPacket;
  auto ended = (*encoder)->Encode(
      file->get(), input.shownName, plan.ReadEnd(chunk) - first, first, [&](PacketPtr packet) {
        if (stop) return false;
        const int64_t number = plan.PacketNumber(packet->pts);
        if (number < kept) return true;  // warm-up
        if (result.packets.empty()) result.firstPacket = number;
        result.windows.push_back(ParseAacWindow(packet->data, static_cast<size_t>(packet->size)));
        result.packets.push_back(std::move(packet));
        return true;
      });
  if (!ended) {
    result.error = ended.error();
    return result;
  }
  result.last = *ended;
  return result;
}

}  // namespace

int DefaultAudioWorkers(int sampleRate, int channels) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const auto needed = static_cast<int>(std::min<int64_t>(
      kMaxAudioWorkers, kWorkersPer8kHzChannel * ((int64_t{sampleRate} * channels + 7999) / 8000)));
  return std::max(1, std::min(needed, cores - 2));
}

int64_t DefaultChunkFrames(int sampleRate, int frameSize) {
  return std::max<int64_t>(1, std::llround(kChunkSeconds * sampleRate / frameSize));
}

base::Error EncodeInChunks(const ChunkedAudioInput& input, const AudioChunking& chunking,
                           std::unique_ptr<AudioChunkEncoder> first,
                           const std::function<bool(PacketPtr)>& sink) {
  ChunkPlan plan;
  plan.chunkFrames = std::max(chunking.chunkFrames, ChunkPlan::kTailFrames + 1);
  plan.frameSize = input.frameSize;
  ChunkJoiner joiner(plan, sink);
  // One chunk waiting beside each worker's keeps them all busy.
  const int workers = std::max(1, chunking.workers);
  OrderedPool<EncodedChunk> pool(
      workers, static_cast<size_t>(workers) + 1,
      [&input, &plan, &first](size_t chunk, const std::atomic<bool>& stop) {
        // Only chunk 0's task takes `first`: it runs once, after the pool's lock.
        return EncodeChunk(input, plan, chunk, chunk == 0 ? std::move(first) : nullptr, stop);
      });
  for (;;) {
    EncodedChunk chunk = pool.Next();
    if (chunk.error) return chunk.error;
    const bool last = chunk.last;
    if (!joiner.Add(std::move(chunk)) || last) return {};
  }
}

}  // namespace kd::kdffmpeg
