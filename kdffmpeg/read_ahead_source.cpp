// read_ahead_source.cpp - blocks read ahead in order, copied out on demand.
#include "kdffmpeg/read_ahead_source.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kdffmpeg/host_files.h"

extern "C" {
#include <libavcodec/defs.h>
#include <libavutil/mem.h>
}

namespace kd::kdffmpeg {
namespace {

// Two positioned reads at once keep well ahead of the demuxer; two blocks in
// flight besides the one being copied out bound the memory.
constexpr int kReadThreads = 2;
constexpr size_t kBlocksAhead = 2;
// FFmpeg's own buffer size for files: larger reads go straight to the caller.
constexpr int kIoBufferBytes = 32768;

}  // namespace

void ReadAheadSource::IoDeleter::operator()(AVIOContext* io) const {
  av_freep(&io->buffer);  // FFmpeg may have replaced the buffer it was given
  avio_context_free(&io);
}

base::Result<std::unique_ptr<ReadAheadSource>> ReadAheadSource::OpenFile(const std::string& path) {
  auto opened = PositionedFile::Open(path);
  if (!opened) return opened.error();
  auto file = std::make_shared<const PositionedFile>(std::move(*opened));
  auto source = std::make_unique<ReadAheadSource>(
      file->Size(), [file](uint64_t offset, uint8_t* data, size_t size) {
        return file->ReadAt(offset, data, size);
      });
  if (source->Io() == nullptr) return base::Error::Fail("out of memory");
  return source;
}

ReadAheadSource::ReadAheadSource(uint64_t size, ReadAt read, size_t blockBytes)
    : size_(size), read_(std::move(read)), blockBytes_(std::max<size_t>(1, blockBytes)) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return;
  io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadPacket, nullptr, &SeekPacket));
  if (!io_) av_free(buffer);
}

ReadAheadSource::~ReadAheadSource() { pool_.reset(); }

int ReadAheadSource::ReadPacket(void* opaque, uint8_t* data, int size) {
  return static_cast<ReadAheadSource*>(opaque)->Read(data, size);
}

int64_t ReadAheadSource::SeekPacket(void* opaque, int64_t offset, int whence) {
  return static_cast<ReadAheadSource*>(opaque)->Seek(offset, whence);
}

int ReadAheadSource::Read(uint8_t* data, int size) {
  if (failed_) return kReadFailed;
  if (size <= 0) return 0;
  if (position_ >= limit_) {
    overLimit_ = true;
    return kReadFailed;
  }
  if (int rc = Fill(); rc < 0) return rc;
  const size_t count = static_cast<size_t>(
      std::min<uint64_t>({static_cast<uint64_t>(size), block_.size - cursor_, limit_ - position_}));
  std::memcpy(data, block_.bytes.get() + cursor_, count);
  cursor_ += count;
  position_ += count;
  return static_cast<int>(count);
}

base::Result<std::span<const uint8_t>> ReadAheadSource::Lend() {
  if (int rc = Fill(); rc < 0) {
    if (rc == AVERROR_EOF) return std::span<const uint8_t>();
    return failure_;
  }
  const std::span<const uint8_t> piece(block_.bytes.get() + cursor_, block_.size - cursor_);
  cursor_ = block_.size;
  position_ += piece.size();
  return piece;
}

int ReadAheadSource::Fill() {
  if (failed_) return kReadFailed;
  if (cursor_ < block_.size) return 0;
  if (ended_) return End();
  if (!pool_) {
    const uint64_t start = position_;
    pool_ = std::make_unique<OrderedPool<Block>>(
        kReadThreads, kBlocksAhead, [this, start](size_t number, const std::atomic<bool>&) {
          Block block;
          block.bytes = TakeBuffer();
          auto got = read_(start + number * blockBytes_, block.bytes.get(), blockBytes_);
          if (got) {
            block.size = *got;
            // A short block's padding starts where its bytes end.
            std::memset(block.bytes.get() + block.size, 0,
                        std::min(blockBytes_ - block.size, size_t{AV_INPUT_BUFFER_PADDING_SIZE}));
          } else {
            block.error = got.error();
          }
          return block;
        });
  }
  block_ = pool_->Next();
  blockStart_ = position_;
  cursor_ = 0;
  if (block_.error) {
    failure_ = block_.error;
    failed_ = true;
    DropReadAhead();
    return kReadFailed;
  }
  // A short block is the file's end, even should the file grow later.
  ended_ = block_.size < blockBytes_;
  if (block_.size == 0) return End();
  return 0;
}

int64_t ReadAheadSource::Seek(int64_t offset, int whence) {
  whence &= ~AVSEEK_FORCE;
  if (size_ > static_cast<uint64_t>(INT64_MAX)) return AVERROR(EINVAL);
  const auto size = static_cast<int64_t>(size_);
  if (whence == AVSEEK_SIZE) return size;
  int64_t from = 0;
  switch (whence) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      from = static_cast<int64_t>(position_);
      break;
    case SEEK_END:
      from = size;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (offset > INT64_MAX - from || from + offset < 0) return AVERROR(EINVAL);
  const auto target = static_cast<uint64_t>(from + offset);
  if (runBytes_ != 0 && (target > position_ + runBytes_ || target + runBytes_ < position_)) {
    limit_ = target + runBytes_;
  }
  position_ = target;
  const bool inBlock =
      !failed_ && block_.size > 0 && target >= blockStart_ && target - blockStart_ <= block_.size;
  if (inBlock) {
    cursor_ = static_cast<size_t>(target - blockStart_);
  } else {
    failed_ = false;
    DropReadAhead();
  }
  return static_cast<int64_t>(target);
}

int ReadAheadSource::End() {
  // The rest of the conversion has no use for the blocks' memory.
  DropReadAhead();
  ended_ = true;
  std::lock_guard lock(spareMutex_);
  spare_.clear();
  return AVERROR_EOF;
}

void ReadAheadSource::DropReadAhead() {
  pool_.reset();
  block_ = {};
  cursor_ = 0;
  ended_ = false;
}

ReadAheadSource::Buffer ReadAheadSource::TakeBuffer() {
  std::unique_ptr<uint8_t[]> bytes;
  {
    std::lock_guard lock(spareMutex_);
    if (!spare_.empty()) {
      bytes = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (!bytes) {
    // FFmpeg's parsers read a little past the bytes they are given; zeros
    // there, as in FFmpeg's own packets. Reads never reach them.
    bytes = std::make_unique_for_overwrite<uint8_t[]>(blockBytes_ + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memset(bytes.get() + blockBytes_, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  }
  return Buffer(bytes.release(), BufferReturn{this});
}

void ReadAheadSource::GiveBack(uint8_t* bytes) {
  std::unique_ptr<uint8_t[]> owned(bytes);
  if (!owned) return;
  std::lock_guard lock(spareMutex_);
  spare_.push_back(std::move(owned));
}

}  // namespace kd::kdffmpeg
