// Tests of the library contract against one stand-in library per process
// (the loaded state is process-wide): KD_TEST_LIBRARY names it and
// KD_EXPECTED_ERROR the result every conversion must give, with "%s"
// standing for the library path.
#include <gtest/gtest.h>

#include "base/environment.h"
#include "converter/converter.h"
#include "converter/test_support.h"

namespace kd::converter {
namespace {

class BridgeTest : public testing::EngineTest {};

TEST_F(BridgeTest, EveryFileGetsTheSameAnswer) {
  base::Result<fixtures::Bytes> recording = fixtures::BVRecording({});
  ASSERT_TRUE(recording.ok());
  const std::string input = Write("rec.bv", *recording);
  std::string expected = KD_EXPECTED_ERROR;
  if (const size_t at = expected.find("%s"); at != std::string::npos) {
    expected.replace(at, 2, testing::HostPath(KD_TEST_LIBRARY));
  }
  // Twice: a failed load is tried again with the next file.
  for (int file = 0; file < 2; ++file) {
    SCOPED_TRACE(file);
    base::Error err = Convert(input, WorkPath("out.mp4"), {});
    if (std::string(KD_EXPECTED_ERROR) == "success") {
      EXPECT_FALSE(err) << err.text();
    } else {
      EXPECT_EQ(err, base::Error::Fail(expected));
    }
  }
}

}  // namespace
}  // namespace kd::converter
