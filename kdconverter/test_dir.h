// test_dir.h - test support: a private temporary folder for one test, removed
// afterwards, and expected paths in the system's spelling.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/file.h"
#include "base/filesystem.h"
#include "base/path.h"

namespace kd::app {

/// Expected paths are written with "/" and given the system's separator.
inline std::string withSystemSeparators(std::string s) {
  for (char& c : s) {
    if (c == '/') c = base::kPathSeparator;
  }
  return s;
}

class TestDir {
 public:
  TestDir() {
    auto dir = base::CreateUniqueDirectory(base::TempDirectory(), "kdapp-test-");
    EXPECT_TRUE(dir.ok()) << dir.error().text();
    if (dir) path_ = *dir;
  }
  ~TestDir() {
    if (!path_.empty()) (void)base::RemoveTree(path_);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return base::JoinPath(path_, name); }

  /// Writes `content` to the named file and returns its path.
  std::string write(std::string_view name, std::string_view content) const {
    const std::string p = file(name);
    auto f = base::File::Create(p, base::CreateMode::kTruncate);
    EXPECT_TRUE(f.ok()) << f.error().text();
    if (f) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
      EXPECT_FALSE(f->Write(std::span<const uint8_t>(bytes, content.size())));
    }
    return p;
  }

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

}  // namespace kd::app
