// temp_output.cpp - exclusive temporary file beside the output, then rename.
#include "kdffmpeg/temp_output.h"

#include <cstdio>
#include <random>
#include <utility>

#include "kdffmpeg/host_files.h"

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
  if (!tempPath_.empty()) RemoveFile(tempPath_);
}

base::Result<TempOutput> TempOutput::Create(const std::string& hostPath,
                                            const std::string& shownPath) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(random()));
    std::string tempPath = hostPath + suffix;
    // A new name only: never reuse or clobber a file that someone else made.
    auto created = CreateNewFile(tempPath);
    if (!created) {
      return base::Error::Fail("cannot write to the output folder of " + shownPath + ": " +
                               created.error().text());
    }
    if (*created) return TempOutput(std::move(tempPath), hostPath, shownPath);
  }
  return base::Error::Fail("cannot write to the output folder of " + shownPath +
                           ": no free temporary name");
}

base::Error TempOutput::Commit() {
  if (auto err = RenameOver(tempPath_, finalPath_)) {
    return base::Error::Fail("cannot write " + shownPath_ + ": " + err.text());
  }
  tempPath_.clear();
  return {};
}

}  // namespace kd::kdffmpeg
