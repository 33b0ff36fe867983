// temp_output.cpp - exclusive, locked temporary file beside the output, then
// rename.
#include "kdffmpeg/temp_output.h"

#include <utility>

#include "base/filesystem.h"
#include "base/fresh_name.h"
#include "base/path.h"
#include "kdffmpeg/host_files.h"

namespace kd::kdffmpeg {
namespace {

constexpr int kNameAttempts = 16;
constexpr std::string_view kPrefix = ".kd-";
constexpr std::string_view kSuffix = ".part";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr size_t kRandomDigits = 8;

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
  const std::string listed = folder.empty() ? "." : folder;
  base::RemoveStaleEntries(listed, [&listed](std::string_view name) {
    if (!IsTempOutputName(name)) return false;
    // Only files: a folder or a link of that name is someone else's.
    base::Result<base::PathKind> kind = base::PathKindOf(base::JoinPath(listed, name));
    return kind && *kind == base::PathKind::kRegular;
  });
}

}  // namespace

bool IsTempOutputName(std::string_view name) {
  if (name.size() != kPrefix.size() + kRandomDigits + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  return name.substr(kPrefix.size(), kRandomDigits).find_first_not_of(kHexDigits) ==
         std::string_view::npos;
}

TempOutput::TempOutput(std::string tempPath, base::EntryLock lock, std::string finalPath,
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
  if (lock_.held()) {
    (void)lock_.removeHeld();
  } else {
    (void)base::RemoveFile(tempPath_);
  }
}

base::Result<TempOutput> TempOutput::Create(const std::string& hostPath,
                                            const std::string& shownPath) {
  // The rename would put a file in the place of a device or a link.
  // The library makes no folders: a file in the way of one is reported here.
  auto there =
      base::ReplaceableFileAt(hostPath, shownPath,
                              {.as = base::FailureName{"cannot write", shownPath, kSystemTextForm},
                               .fileInTheWayFails = true});
  if (!there) return there.error();

  const std::string folder = FolderOf(hostPath);
  RemoveStale(folder);
  const base::FailureName failure{"cannot write to the output folder of", shownPath,
                                  kSystemTextForm};
  const std::string before = folder + std::string(kPrefix);
  base::EntryLock lock;
  base::Error last;
  auto made = base::MakeUnderFreshName(
      {.before = before, .after = kSuffix, .randomLength = kRandomDigits, .alphabet = kHexDigits},
      kNameAttempts, [&](const std::string& tempPath) -> base::Result<bool> {
        // A new name only: never reuse or clobber a file that someone else made.
        auto created = CreateNewFile(tempPath);
        if (!created) {
          return base::Error::Fail("cannot write to the output folder of " + shownPath + ": " +
                                   created.error().text());
        }
        if (!*created) return false;
        // Another conversion's sweep may take the new file for stale before it
        // is locked; then it is gone, and another name is tried.
        auto held = base::EntryLock::Hold(tempPath, failure);
        if (!held) {
          last = held.error();
          return false;
        }
        lock = std::move(*held);
        return true;
      });
  if (!made) return made.error();
  if (!*made) {
    if (last) return last;
    return base::Error::Fail("cannot write to the output folder of " + shownPath +
                             ": no free temporary name");
  }
  return TempOutput(std::move(**made), std::move(lock), hostPath, shownPath);
}

base::Error TempOutput::Commit() {
  lock_.releaseBeforeRename();
  if (auto err = RenameOver(tempPath_, finalPath_)) {
    return base::Error::Fail("cannot write " + shownPath_ + ": " + err.text());
  }
  committed_ = true;
  lock_.release();
  return {};
}

}  // namespace kd::kdffmpeg
