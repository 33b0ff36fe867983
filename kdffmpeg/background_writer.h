// background_writer.h - an output file whose writes happen on their own
// thread.
//
// Copying a long recording is bound by the write system calls; doing them
// on a thread of their own lets the muxer go on meanwhile. The muxer writes
// into Context(), straight into one of a few buffers that this writer owns:
// a full buffer goes to the writer thread as it is, uncopied, and the
// context carries on in a free one. Buffers change hands in batches, each
// side waking the other only when that one waits for them. A seek waits until
// everything queued is in the file, so the file's bytes end up exactly as if
// written directly.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace kd::kdffmpeg {

class BackgroundWriter {
 public:
  struct PrivateTag {};

  /// Opens `hostPath` (plain files only) for writing; messages name `shownPath`.
  static base::Result<std::unique_ptr<BackgroundWriter>> Open(const std::string& hostPath,
                                                              const std::string& shownPath);

  /// The context to hand to the muxer; owned by this writer.
  AVIOContext* Context() const { return context_; }

  /// Writes what is left, waits for the thread and closes the file. The
  /// first write failure, if any, is the result.
  base::Error Close();

  explicit BackgroundWriter(PrivateTag) {}
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

 private:
  struct BufferFree {
    void operator()(uint8_t* data) const { av_free(data); }
  };
  struct Piece {
    uint8_t* data;
    int size;
  };
  // What the muxer's thread is waiting for, if anything.
  enum class Awaiting { kNothing, kFreeBuffers, kAllWritten };

  static int Write(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  int HandOver(uint8_t* data, int size);
  void Run();
  // Writes to the file itself; FFmpeg's error code, or 0.
  int WriteToFile(const uint8_t* data, int size);
  // Waits until every queued buffer is in the file.
  void Drain(std::unique_lock<std::mutex>& lock);
  // Whether what the muxer waits for, if anything, has come.
  bool MuxerCanGoOn() const;
  void Stop();

  std::string shownPath_;
  AVIOContext* file_ = nullptr;     // FFmpeg's file, used by the thread (and by Seek once drained)
  AVIOContext* context_ = nullptr;  // what the muxer writes into
  std::vector<std::unique_ptr<uint8_t, BufferFree>> buffers_;  // every buffer, for their lifetime
  std::mutex mu_;
  std::condition_variable work_;  // the thread waits here for full buffers
  std::condition_variable room_;  // the muxer waits here
  std::deque<Piece> queue_;       // full buffers for the thread, guarded by mu_
  std::vector<uint8_t*> free_;    // guarded by mu_
  bool busy_ = false;             // the thread is writing a buffer it took
  bool threadWaiting_ = false;
  Awaiting muxer_ = Awaiting::kNothing;
  bool closing_ = false;
  int failure_ = 0;  // the first FFmpeg error code of the thread
  std::thread thread_;
};

}  // namespace kd::kdffmpeg
