// temp_output.cpp - exclusive, locked temporary file beside the output, then
// rename.
#include "kdffmpeg/temp_output.h"

#include <cstdio>
#include <random>
#include <utility>

namespace kd::kdffmpeg {
namespace {

constexpr int kNameAttempts = 16;
constexpr char kPrefix[] = ".kd-";
constexpr char kSuffix[] = ".part";
constexpr size_t kHexDigits = 8;

#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

// The folder part of `path`, with its separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kBackslashSeparates ? "/\\" : "/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What killed conversions left behind in `folder` (with its separator).
void RemoveStale(const std::string& folder) {
  auto names = ListFolder(folder.empty() ? "." : folder);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!IsTempOutputName(name)) continue;
    if (auto lock = FileLock::TryTake(folder + name)) lock->RemoveHeld();
  }
}

}  // namespace

bool IsTempOutputName(const std::string& name) {
  const size_t prefix = sizeof kPrefix - 1;
  const size_t suffix = sizeof kSuffix - 1;
  if (name.size() != prefix + kHexDigits + suffix) return false;
  if (name.compare(0, prefix, kPrefix) != 0 || name.compare(prefix + kHexDigits, suffix, kSuffix))
    return false;
  for (size_t i = prefix; i < prefix + kHexDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TempOutput::TempOutput(std::string tempPath, FileLock lock, std::string finalPath,
                       std::string shownPath)
    : tempPath_(std::move(tempPath)),
      lock_(std::move(lock)),
      finalPath_(std::move(finalPath)),
      shownPath_(std::move(shownPath)) {}

TempOutput::TempOutput(TempOutput&& other) noexcept
    : tempPath_(std::move(other.tempPath_)),
      lock_(std::move(other.lock_)),
      finalPath_(std::move(other.finalPath_)),
      shownPath_(std::move(other.shownPath_)),
      committed_(std::exchange(other.committed_, true)) {}

TempOutput::~TempOutput() {
  if (committed_) return;
  // Removed by the held lock where the lock is still held, by name where
  // the system needed the lock given up for the rename.
  if (lock_.Held()) {
    lock_.RemoveHeld();
  } else {
    RemoveFile(tempPath_);
  }
}

base::Result<TempOutput> TempOutput::Create(const std::string& hostPath,
                                            const std::string& shownPath) {
  // The rename would put a file in the place of a device or a link.
  auto special = IsSpecialFile(hostPath);
  if (!special)
    return base::Error::Fail("cannot write " + shownPath + ": " + special.error().text());
  if (*special) return base::Error::Fail("cannot write " + shownPath + ": not a regular file");

  const std::string folder = FolderOf(hostPath);
  RemoveStale(folder);
  std::random_device seed;
  std::mt19937 random(seed());
  base::Error last;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%08x%s", kPrefix, static_cast<unsigned>(random()), kSuffix);
    std::string tempPath = folder + name;
    // A new name only: never reuse or clobber a file that someone else made.
    auto created = CreateNewFile(tempPath);
    if (!created) {
      return base::Error::Fail("cannot write to the output folder of " + shownPath + ": " +
                               created.error().text());
    }
    if (!*created) continue;
    // Another conversion's sweep may take the new file for stale before it
    // is locked; then it is gone, and another name is tried.
    auto lock = FileLock::Hold(tempPath);
    if (lock) return TempOutput(std::move(tempPath), std::move(*lock), hostPath, shownPath);
    last = lock.error();
  }
  return base::Error::Fail("cannot write to the output folder of " + shownPath + ": " +
                           (last ? last.text() : std::string("no free temporary name")));
}

base::Error TempOutput::Commit() {
  lock_.BeforeRename();
  if (auto err = RenameOver(tempPath_, finalPath_)) {
    return base::Error::Fail("cannot write " + shownPath_ + ": " + err.text());
  }
  committed_ = true;
  lock_.Release();
  return {};
}

}  // namespace kd::kdffmpeg
