// scratch_dir.h - a private folder for one test, in the system's temporary
// folder, removed with everything in it when the test is done.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"

namespace kd::test_support {

class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "kd-test-") {
    auto dir = base::CreateUniqueDirectory(base::TempDirectory(), prefix);
    EXPECT_TRUE(dir.ok()) << dir.error().text();
    if (dir) path_ = *dir;
  }
  ~ScratchDir() {
    if (!path_.empty()) (void)base::RemoveTree(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return base::JoinPath(path_, name); }

  /// Writes `bytes` to the named file and returns its path.
  std::string write(std::string_view name, std::span<const uint8_t> bytes) const {
    const std::string p = file(name);
    auto f = base::File::Create(p, base::CreateMode::kTruncate);
    EXPECT_TRUE(f.ok()) << f.error().text();
    if (f) {
      EXPECT_FALSE(f->Write(bytes));
    }
    return p;
  }
  std::string write(std::string_view name, std::string_view content) const {
    return write(name, std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
  }

  /// The whole file as text, or "<unreadable>".
  static std::string read(std::string_view path) {
    std::string out;
    auto f = base::File::Open(path);
    if (!f) return "<unreadable>";
    uint8_t buf[4096];
    for (;;) {
      auto n = f->Read(buf);
      if (!n || *n == 0) break;
      out.append(reinterpret_cast<const char*>(buf), *n);
    }
    return out;
  }

 private:
  std::string path_;
};

}  // namespace kd::test_support
