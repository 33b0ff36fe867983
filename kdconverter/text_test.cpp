// text_test.cpp - white-space trimming and one-line texts over UTF-8.
#include "kdconverter/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kd::app {
namespace {

// Only the ends change, so inner blanks and a leading byte-order mark stay. A stray or cut
// sequence decodes as 0, which is not white space, so it stops the trim and comes back whole.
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
    // trimSpace returns a view into c.in, and that text lives for the whole loop, so the view can
    // be compared here.
    EXPECT_EQ(trimSpace(c.in), c.out);
  }
}

TEST(OneLine, ControlCharactersBecomeOneBlank) {
  struct Case {
    const char* name;
    // A std::string lets the NUL case keep its zero byte by giving the length 3 explicitly.
    std::string in;
    const char* out;
  } cases[] = {
      {"line ends and tabs", "open failed:\r\n\tno such file\n", "open failed: no such file"},
      {"escape and delete",
       "a\x1b[31mb\x7f"
       " c",
       "a [31mb c"},
      {"C1 control",
       "a\xC2\x85"
       "b",
       "a b"},
      {"NUL", std::string("a\0b", 3), "a b"},
      {"cyrillic and stray bytes stay", "Ошибка \x80", "Ошибка \x80"},
      {"only controls", "\n\r\t", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(oneLine(c.in), c.out);
  }
}

}  // namespace
}  // namespace kd::app
