// Tests of finding the library: KDFFMPEG_PATH as given, tried again with
// every file, else the library beside the executable.
#include <gtest/gtest.h>

#include "base/environment.h"
#include "converter/converter.h"
#include "converter/test_support.h"

namespace kd::converter {
namespace {

class LibrarySearchTest : public testing::EngineTest {};

TEST_F(LibrarySearchTest, ConfiguredPathThenTheExecutablesFolder) {
  base::Result<fixtures::Bytes> recording = fixtures::BVRecording({});
  ASSERT_TRUE(recording.ok());
  const std::string input = Write("rec.bv", *recording);

  // A missing file is quoted as given, every time.
  const std::string missing = "no such folder/ffmpeg.lib";
  ASSERT_FALSE(base::SetEnv("KDFFMPEG_PATH", missing));
  for (int file = 0; file < 2; ++file) {
    EXPECT_EQ(Convert(input, WorkPath("out.mp4"), {}), base::Error::Fail("cannot load " + missing));
  }
  // Empty counts as unset: the library beside the executable loads.
  ASSERT_FALSE(base::SetEnv("KDFFMPEG_PATH", ""));
  base::Error err = Convert(input, WorkPath("out.mp4"), {});
  EXPECT_FALSE(err) << err.text();
  EXPECT_EQ(Record().at("video_codec"), "264");
  // Loaded for good: the variable is not read again.
  ASSERT_FALSE(base::SetEnv("KDFFMPEG_PATH", missing));
  EXPECT_FALSE(Convert(input, WorkPath("out.mp4"), {}));
}

}  // namespace
}  // namespace kd::converter
