// temp_output.cpp - exclusive temporary file beside the output, then rename.
#include "kdffmpeg/temp_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace kd::kdffmpeg {
namespace {

constexpr int kNameAttempts = 16;

}  // namespace

TempOutput::TempOutput(std::string tempPath, std::string finalPath, std::string shownPath)
    : tempPath_(std::move(tempPath)),
      finalPath_(std::move(finalPath)),
      shownPath_(std::move(shownPath)) {}

TempOutput::TempOutput(TempOutput&& other) noexcept
    : tempPath_(std::exchange(other.tempPath_, {})),
      finalPath_(std::move(other.finalPath_)),
      shownPath_(std::move(other.shownPath_)) {}

TempOutput::~TempOutput() {
  if (!tempPath_.empty()) std::remove(tempPath_.c_str());
}

base::Result<TempOutput> TempOutput::Create(const std::string& hostPath,
                                            const std::string& shownPath) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  int lastErrno = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(random()));
    std::string tempPath = hostPath + suffix;
    // O_EXCL: never reuse or clobber a file that someone else made.
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return TempOutput(std::move(tempPath), hostPath, shownPath);
    }
    lastErrno = errno;
    if (lastErrno != EEXIST) break;
  }
  return base::Error::Fail("cannot write to the output folder of " + shownPath + ": " +
                           std::strerror(lastErrno));
}

base::Error TempOutput::Commit() {
  if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    return base::Error::Fail("cannot write " + shownPath_ + ": " + std::strerror(errno));
  }
  tempPath_.clear();
  return {};
}

}  // namespace kd::kdffmpeg
