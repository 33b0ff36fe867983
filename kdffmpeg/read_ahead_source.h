// read_ahead_source.h - a file that libavformat reads through the library's
// own I/O, in large blocks read ahead on two threads.
//
// FFmpeg's file protocol has the kernel copy the file out in small pieces on
// the demuxing thread itself. Here positioned reads fill whole blocks ahead
// of the demuxer and the read callback only copies out of the block at hand.
// A seek that leaves that block drops what was read ahead and starts again at
// the new offset.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "kdffmpeg/ordered_pool.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

namespace kd::kdffmpeg {

class ReadAheadSource {
 public:
  /// Reads up to `size` bytes at `offset` into `data`, fewer only where the
  /// file ends; called on the reading threads, several at once.
  using ReadAt = std::function<base::Result<size_t>(uint64_t offset, uint8_t* data, size_t size)>;

  // Half a MiB reads as fast as larger blocks, for less memory.
  static constexpr size_t kBlockBytes = size_t{1} << 19;

  /// Reads the file at `path`; a failure carries the system's own text.
  static base::Result<std::unique_ptr<ReadAheadSource>> OpenFile(const std::string& path);

  /// Reads a file of `size` bytes through `read`, `blockBytes` at a time.
  ReadAheadSource(uint64_t size, ReadAt read, size_t blockBytes = kBlockBytes);
  ~ReadAheadSource();
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  /// The context to set as the input's `pb`; it stays owned by the source.
  AVIOContext* Io() const { return io_.get(); }

  /// Lends the bytes from the position on to the end of the block at hand,
  /// until the next call, and moves past them; none at the file's end. For
  /// a reader that takes the file straight from the blocks, not through Io().
  /// AV_INPUT_BUFFER_PADDING_SIZE bytes after a piece can be read, as
  /// FFmpeg's parsers do: zeros where the block ends.
  base::Result<std::span<const uint8_t>> Lend();
  /// Moves the position to `offset`.
  void SeekTo(uint64_t offset) { Seek(static_cast<int64_t>(offset), SEEK_SET); }

  /// Lets reads run on for at most `bytes` from the position, 0 for no
  /// bound; a read beyond fails, as a read failure does, and `OverLimit()`
  /// tells such a failure apart. A seek farther away than `bytes` (as
  /// libavformat makes to read a file's last times) starts the run afresh
  /// there. Each call clears `OverLimit()`.
  void LimitReadRun(uint64_t bytes) {
    runBytes_ = bytes;
    limit_ = bytes == 0 ? UINT64_MAX : position_ + bytes;
    overLimit_ = false;
  }
  bool OverLimit() const { return overLimit_; }

  /// What the callbacks return for a failed read: the failure's own text is
  /// then `ReadFailure()`.
  static constexpr int kReadFailed = AVERROR(EIO);
  const base::Error& ReadFailure() const { return failure_; }

 private:
  // Block buffers go back to the source for reuse wherever they are dropped,
  // so the memory stays that of the blocks in flight and the threads' heaps
  // keep no freed blocks.
  struct BufferReturn {
    ReadAheadSource* source;
    void operator()(uint8_t* bytes) const { source->GiveBack(bytes); }
  };
  using Buffer = std::unique_ptr<uint8_t[], BufferReturn>;
  struct Block {
    Buffer bytes{nullptr, BufferReturn{nullptr}};
    size_t size = 0;
    base::Error error;
  };
  struct IoDeleter {
    void operator()(AVIOContext* io) const;
  };

  static int ReadPacket(void* opaque, uint8_t* data, int size);
  static int64_t SeekPacket(void* opaque, int64_t offset, int whence);
  int Read(uint8_t* data, int size);
  // Has the block at hand hold the byte at the position: 0, or the failure
  // or end of file to return.
  int Fill();
  int64_t Seek(int64_t offset, int whence);
  // Frees the blocks once the file's end is reached.
  int End();
  // Drops the blocks read ahead; reading starts again at `position_`.
  void DropReadAhead();
  Buffer TakeBuffer();
  void GiveBack(uint8_t* bytes);

  const uint64_t size_;
  const ReadAt read_;
  const size_t blockBytes_;
  std::unique_ptr<AVIOContext, IoDeleter> io_;
  // Buffers to reuse; before the blocks, which give theirs back here.
  std::mutex spareMutex_;
  std::vector<std::unique_ptr<uint8_t[]>> spare_;  // guarded by spareMutex_
  uint64_t position_ = 0;                          // of the next byte the demuxer gets
  Block block_;                                    // the block being copied out
  uint64_t blockStart_ = 0;                        // its offset in the file
  size_t cursor_ = 0;                              // bytes of it copied out
  bool ended_ = false;                             // the file ends with `block_`
  bool failed_ = false;                            // reads fail until the next seek
  uint64_t runBytes_ = 0;                          // how far reads may run, 0 for no bound
  uint64_t limit_ = UINT64_MAX;                    // reads end before this offset
  bool overLimit_ = false;                         // a read went past limit_
  base::Error failure_;
  std::unique_ptr<OrderedPool<Block>> pool_;  // last: its threads use the members above
};

}  // namespace kd::kdffmpeg
