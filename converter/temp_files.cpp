// temp_files.cpp - temporary folders and files.
#include "converter/temp_files.h"

#include <utility>

#include "base/filesystem.h"
#include "base/path.h"
#include "base/random.h"

namespace kd::converter {

namespace {
constexpr size_t kRandomLength = 10;
constexpr int kNameAttempts = 100;
}  // namespace

base::Result<TempFolder> TempFolder::Create(std::string_view prefix) {
  base::Result<std::string> path = base::CreateUniqueDirectory(base::TempDirectory(), prefix);
  if (!path) return path.error();
  return TempFolder(std::move(*path));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder::~TempFolder() {
  if (!path_.empty()) (void)base::RemoveTree(path_);
}

std::string TempFolder::release() { return std::exchange(path_, {}); }

base::Result<TempFile> tempFile(std::string_view folder, std::string_view pattern) {
  const size_t star = pattern.rfind('*');
  const std::string_view before =
      pattern.substr(0, star == std::string_view::npos ? pattern.size() : star);
  const std::string_view after =
      star == std::string_view::npos ? std::string_view() : pattern.substr(star + 1);
  base::Error last;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    base::Result<std::string> token = base::RandomToken(kRandomLength);
    if (!token) return token.error();
    std::string path = base::JoinPath(folder, std::string(before) + *token + std::string(after));
    base::Result<base::File> file = base::File::Create(path, base::CreateMode::kExclusive);
    if (file) return TempFile{std::move(*file), std::move(path)};
    // Only a name already taken is worth another try.
    if (!base::File::Open(path).ok()) return file.error();
    last = file.error();
  }
  return last;
}

}  // namespace kd::converter
