// temp_output_test.cpp - the output appears whole or not at all.
#include "kdffmpeg/temp_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kd::kdffmpeg {
namespace {

namespace fs = std::filesystem;

// UTF-8 text as a path on every system (narrow paths are ANSI on Windows).
fs::path U8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class TempOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           U8("kdffmpeg-temp-output-Папка-" + std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return Utf8(dir_ / U8(name)); }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(Utf8(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(U8(path), std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(U8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

TEST_F(TempOutputTest, CommitReplacesTheOutputAndDropRemovesTheTemporaryFile) {
  const std::string output = Path("видео.mp4");
  Write(output, "old");
  {
    auto dropped = TempOutput::Create(output, "видео.mp4");
    ASSERT_TRUE(dropped.ok()) << dropped.error().text();
    Write(dropped->Path(), "half");
    EXPECT_EQ(Listing().size(), 2u);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
  EXPECT_EQ(Read(output), "old");

  auto kept = TempOutput::Create(output, "видео.mp4");
  ASSERT_TRUE(kept.ok());
  Write(kept->Path(), "new");
  ASSERT_FALSE(kept->Commit());
  EXPECT_EQ(Read(output), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"видео.mp4"});
}

TEST_F(TempOutputTest, MissingFolderFailsWithTheShownName) {
  auto temp = TempOutput::Create(Path("нет/out.mp4"), "shown.mp4");
  ASSERT_FALSE(temp.ok());
  EXPECT_EQ(temp.error().text().rfind("cannot write to the output folder of shown.mp4: ", 0), 0u)
      << temp.error().text();
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace kd::kdffmpeg
