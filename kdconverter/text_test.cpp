// text_test.cpp - white-space trimming over UTF-8.
#include "kdconverter/text.h"

#include <gtest/gtest.h>

namespace kd::app {
namespace {

TEST(TrimSpace, UnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"ascii", " \t\r\n\v\fa b\r\n", "a b"},
      {"no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80x\xE2\x80\x83", "x"},
      {"next line and line separator", "\xC2\x85x\xE2\x80\xA8", "x"},
      {"byte-order mark stays", "\xEF\xBB\xBFx ", "\xEF\xBB\xBFx"},
      {"cyrillic kept whole", " Видео ", "Видео"},
      {"stray bytes stay", "\x80 x \xA0", "\x80 x \xA0"},
      {"cut sequence stays", "x\xE3\x80", "x\xE3\x80"},
      {"only spaces", " \xC2\xA0 ", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimSpace(c.in), c.out);
  }
}

}  // namespace
}  // namespace kd::app
