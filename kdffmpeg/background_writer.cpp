// background_writer.cpp - a custom AVIOContext over a writer thread.
#include "kdffmpeg/background_writer.h"

#include <algorithm>

#include "kdffmpeg/av_error.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace kd::kdffmpeg {
namespace {

// Large buffers keep the system calls few; a handful in flight keeps the
// memory small.
constexpr int kBufferBytes = 256 * 1024;
constexpr size_t kQueuedBuffers = 4;

}  // namespace

base::Result<std::unique_ptr<BackgroundWriter>> BackgroundWriter::Open(
    const std::string& hostPath, const std::string& shownPath) {
  auto writer = std::make_unique<BackgroundWriter>(PrivateTag{});
  writer->shownPath_ = shownPath;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + hostPath;
  // Direct: each buffer goes to the system in one write, uncopied.
  const int rc = avio_open2(&writer->file_, url.c_str(), AVIO_FLAG_WRITE | AVIO_FLAG_DIRECT,
                            nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return base::Error::Fail("cannot write " + shownPath + ": " + AvErrorText(rc));

  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return base::Error::Fail("out of memory");
  writer->context_ = avio_alloc_context(buffer, kBufferBytes, 1, writer.get(), nullptr,
                                        &BackgroundWriter::Write, &BackgroundWriter::Seek);
  if (writer->context_ == nullptr) {
    av_free(buffer);
    return base::Error::Fail("out of memory");
  }
  writer->context_->seekable = AVIO_SEEKABLE_NORMAL;
  // Hand over full buffers only, not one per muxed packet.
  writer->context_->min_packet_size = kBufferBytes;
  writer->thread_ = std::thread([w = writer.get()] { w->Run(); });
  return writer;
}

BackgroundWriter::~BackgroundWriter() {
  Stop();
  if (context_ != nullptr) {
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
  avio_closep(&file_);
}

void BackgroundWriter::Stop() {
  {
    std::lock_guard lock(mu_);
    closing_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mu_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closing, all written
    std::vector<uint8_t> buffer = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    changed_.notify_all();
    lock.unlock();
    // A direct file takes at most its packet size per write.
    const size_t piece = file_->max_packet_size > 0 ? file_->max_packet_size : buffer.size();
    for (size_t at = 0; at < buffer.size() && file_->error >= 0; at += piece) {
      avio_write(file_, buffer.data() + at, static_cast<int>(std::min(piece, buffer.size() - at)));
    }
    const int error = file_->error;
    lock.lock();
    busy_ = false;
    if (error < 0 && failure_ == 0) failure_ = error;
    changed_.notify_all();
  }
}

void BackgroundWriter::Drain(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

int BackgroundWriter::Write(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<BackgroundWriter*>(opaque);
  std::unique_lock lock(self->mu_);
  self->changed_.wait(lock, [&] { return self->queue_.size() < kQueuedBuffers; });
  if (self->failure_ < 0) return self->failure_;
  self->queue_.emplace_back(data, data + size);
  self->changed_.notify_all();
  return size;
}

int64_t BackgroundWriter::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<BackgroundWriter*>(opaque);
  std::unique_lock lock(self->mu_);
  self->Drain(lock);
  if (self->failure_ < 0) return self->failure_;
  // The thread is idle until the next Write, so the file is ours here.
  if (whence == AVSEEK_SIZE) return avio_size(self->file_);
  return avio_seek(self->file_, offset, whence & ~AVSEEK_FORCE);
}

base::Error BackgroundWriter::Close() {
  avio_flush(context_);
  {
    std::unique_lock lock(mu_);
    Drain(lock);
  }
  Stop();
  int rc = failure_;
  if (rc == 0 && context_->error < 0) rc = context_->error;
  const int closed = avio_closep(&file_);
  if (rc == 0) rc = closed;
  if (rc < 0) return base::Error::Fail("cannot write " + shownPath_ + ": " + AvErrorText(rc));
  return {};
}

}  // namespace kd::kdffmpeg
