// background_writer.h - an output file whose writes happen on their own
// thread.
//
// Copying a long recording is bound by the write system calls; doing them
// on a thread of their own lets the muxer go on meanwhile. The muxer writes
// into Context(), whose full buffers queue up (boundedly) for the writer
// thread; a seek waits until the queue is written, so the file's bytes end
// up exactly as if written directly.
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
  static int Write(void* opaque, uint8_t* data, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  void Run();
  // Waits until every queued buffer is in the file.
  void Drain(std::unique_lock<std::mutex>& lock);
  void Stop();

  std::string shownPath_;
  AVIOContext* file_ = nullptr;     // FFmpeg's file, used by the thread (and by Seek once drained)
  AVIOContext* context_ = nullptr;  // what the muxer writes into
  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;
  bool busy_ = false;  // the thread is writing a buffer it took
  bool closing_ = false;
  int failure_ = 0;  // the first FFmpeg error code of the thread
  std::thread thread_;
};

}  // namespace kd::kdffmpeg
