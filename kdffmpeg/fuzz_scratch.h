// fuzz_scratch.h - a fuzzing process's own folder for the files it hands to
// FFmpeg, removed when the process exits.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>

namespace kd::kdffmpeg {

class FuzzScratch {
 public:
  /// The folder `prefix`-<process id> in the temporary folder, made empty.
  explicit FuzzScratch(const std::string& prefix)
      : folder_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~FuzzScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  std::string Path(const char* name) const { return (folder_ / name).string(); }
  /// Writes `bytes` as the file `name`, replacing it, and gives its path.
  std::string Write(const char* name, std::span<const uint8_t> bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                             std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace kd::kdffmpeg
