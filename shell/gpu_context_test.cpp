/*
 * Checks that device loss is recognised by the error's kind, through any depth of WrapError, while
 * an error with the same text but another kind is not. It also checks that wrapping composes texts
 * as "context: inner".
 */
#include "shell/gpu_context.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

TEST(GpuContextTest, ADeviceLossIsKnownByItsKindThroughEveryWrapping) {
  struct Case {
    const char* name;
    base::Error err;
    bool lost;
    const char* text;
  } cases[] = {
      {"the device-lost error", ErrDeviceLost(), true, "GPU device lost"},
      {"the renderer's", ui::DeviceLostError(), true, "GPU device lost"},
      {"wrapped", WrapError("Frame", ErrDeviceLost()), true, "Frame: GPU device lost"},
      {"wrapped twice", WrapError("Present", WrapError("Frame", ErrDeviceLost())), true,
       "Present: Frame: GPU device lost"},
      {"only the text", base::Error::Fail("GPU device lost"), false, "GPU device lost"},
      {"only the text, wrapped", WrapError("Frame", base::Error::Fail("GPU device lost")), false,
       "Frame: GPU device lost"},
      {"another failure, wrapped", WrapError("Frame", base::Error::Fail("upload failed")), false,
       "Frame: upload failed"},
      {"success", base::Error(), false, ""},
  };
  for (const Case& c : cases) {
    // Labels any failing expectation with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::IsDeviceLost(c.err), c.lost);
    EXPECT_EQ(c.err.text(), c.text);
  }
}

}  // namespace
}  // namespace kd::shell
