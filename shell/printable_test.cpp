// printable_test.cpp - typed characters by their Unicode category.
#include "shell/printable.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

// The cases sample each accepted category and each refused one, including non-ASCII spaces,
// surrogate halves and private use. Zero and values past the top of Unicode test both ends of the
// range search.
TEST(PrintableTest, LettersMarksNumbersPunctuationSymbolsAndTheASCIISpace) {
  struct Case {
    uint32_t cp;
    bool want;
  } cases[] = {
      {'a', true},         {' ', true},      {'5', true},       {'!', true},     {0x44F, true},
      {0x301, true},       {0x903, true},    {0x20AC, true},    {0x1F600, true}, {0x10FFFD, false},
      {0x2160, true},      {0x00B2, true},   {8, false},        {'\r', false},   {0x7F, false},
      {0xA0, false},       {0x3000, false},  {0x2028, false},   {0xAD, false},   {0x200B, false},
      {0xE000, false},     {0x3FFFF, false}, {0xD83D, false},   {0xDE00, false}, {0x110000, false},
      {0xFFFFFFFF, false}, {0, false},       {0x10FFFF, false}, {0x20000, true}, {0xE0041, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(isPrintable(c.cp), c.want);
  }
}

}  // namespace
}  // namespace kd::shell
