// background_writer.cpp - a custom AVIOContext over a writer thread.
#include "kdffmpeg/background_writer.h"

#include <algorithm>

#include "kdffmpeg/av_error.h"

namespace kd::kdffmpeg {
namespace {

// Large buffers keep the system calls few; a handful keeps the memory small.
constexpr int kBufferBytes = 256 * 1024;
constexpr size_t kBuffers = 4;  // one in the context, the others queued or free
// Each side is woken for this many buffers at once.
constexpr size_t kBatch = kBuffers / 2;

}  // namespace

base::Result<std::unique_ptr<BackgroundWriter>> BackgroundWriter::Open(
    const std::string& hostPath, const std::string& shownPath) {
  auto writer = std::make_unique<BackgroundWriter>(PrivateTag{});
  writer->shownPath_ = shownPath;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The file was just made, empty, for this writer. Truncating it anyway
  // would make ext4 flush the whole MP4 to the disk when it is closed.
  av_dict_set(&options, "truncate", "0", 0);
  const std::string url = "file:" + hostPath;
  // Direct: each buffer goes to the system in one write, uncopied.
  const int rc = avio_open2(&writer->file_, url.c_str(), AVIO_FLAG_WRITE | AVIO_FLAG_DIRECT,
                            nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return base::Error::Fail("cannot write " + shownPath + ": " + AvErrorText(rc));

  for (size_t i = 0; i < kBuffers; ++i) {
    auto* data = static_cast<uint8_t*>(av_malloc(kBufferBytes));
    if (data == nullptr) return base::Error::Fail("out of memory");
    writer->buffers_.emplace_back(data);
    if (i > 0) writer->free_.push_back(data);
  }
  writer->context_ = avio_alloc_context(writer->buffers_[0].get(), kBufferBytes, 1, writer.get(),
                                        nullptr, &BackgroundWriter::Write, &BackgroundWriter::Seek);
  if (writer->context_ == nullptr) return base::Error::Fail("out of memory");
  writer->context_->seekable = AVIO_SEEKABLE_NORMAL;
  // Hand over full buffers only, not one per muxed packet.
  writer->context_->min_packet_size = kBufferBytes;
  writer->thread_ = std::thread([w = writer.get()] { w->Run(); });
  return writer;
}

BackgroundWriter::~BackgroundWriter() {
  Stop();
  // The buffers are ours, whichever the context holds now.
  if (context_ != nullptr) avio_context_free(&context_);
  avio_closep(&file_);
}

void BackgroundWriter::Stop() {
  {
    std::lock_guard lock(mu_);
    closing_ = true;
    work_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mu_);
  for (;;) {
    while (!closing_ && queue_.empty()) {
      threadWaiting_ = true;
      work_.wait(lock);
      threadWaiting_ = false;
    }
    if (queue_.empty()) return;  // closing, all written
    const Piece piece = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    const int error = WriteToFile(piece.data, piece.size);
    lock.lock();
    busy_ = false;
    free_.push_back(piece.data);
    if (error < 0 && failure_ == 0) failure_ = error;
    if (MuxerCanGoOn()) {
      // Woken after the unlock, the muxer need not wait for the lock too.
      lock.unlock();
      room_.notify_one();
      lock.lock();
    }
  }
}

int BackgroundWriter::WriteToFile(const uint8_t* data, int size) {
  // A direct file takes at most its packet size per write.
  const auto total = static_cast<size_t>(size);
  const size_t most = file_->max_packet_size > 0 ? file_->max_packet_size : total;
  for (size_t at = 0; at < total && file_->error >= 0; at += most) {
    avio_write(file_, data + at, static_cast<int>(std::min(most, total - at)));
  }
  return file_->error;
}

bool BackgroundWriter::MuxerCanGoOn() const {
  const bool idle = queue_.empty() && !busy_;
  return (muxer_ == Awaiting::kFreeBuffers && (free_.size() >= kBatch || idle || failure_ < 0)) ||
         (muxer_ == Awaiting::kAllWritten && idle);
}

void BackgroundWriter::Drain(std::unique_lock<std::mutex>& lock) {
  if (threadWaiting_ && !queue_.empty()) work_.notify_one();
  while (!queue_.empty() || busy_) {
    muxer_ = Awaiting::kAllWritten;
    room_.wait(lock);
    muxer_ = Awaiting::kNothing;
  }
}

int BackgroundWriter::HandOver(uint8_t* data, int size) {
  std::unique_lock lock(mu_);
  if (data != context_->buffer) {
    // Not the context's own bytes (FFmpeg writes from its buffer alone):
    // written here and now, once the thread is idle.
    Drain(lock);
    if (failure_ < 0) return failure_;
    const int error = WriteToFile(data, size);
    return error < 0 ? error : size;
  }
  if (threadWaiting_ && !queue_.empty()) work_.notify_one();
  while (free_.empty() && failure_ == 0) {
    muxer_ = Awaiting::kFreeBuffers;
    room_.wait(lock);
    muxer_ = Awaiting::kNothing;
  }
  if (failure_ < 0) return failure_;
  // The muxer goes on in a free buffer; the full one is the thread's.
  uint8_t* next = free_.back();
  free_.pop_back();
  context_->buffer = next;
  context_->buf_end = next + kBufferBytes;
  queue_.push_back({data, size});
  const bool wake = threadWaiting_ && queue_.size() >= kBatch;
  lock.unlock();
  if (wake) work_.notify_one();
  return size;
}

int BackgroundWriter::Write(void* opaque, uint8_t* data, int size) {
  return static_cast<BackgroundWriter*>(opaque)->HandOver(data, size);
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
