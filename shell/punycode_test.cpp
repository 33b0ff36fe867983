// punycode_test.cpp - Punycode labels and host names.
#include "shell/punycode.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

// `want` nullptr: a failure is expected.
void ExpectText(const base::Result<std::string>& got, const char* want) {
  // With `want` null the case passes only on failure; on an unexpected success the streamed *got
  // shows the text that was decoded.
  if (want == nullptr) {
    EXPECT_FALSE(got.ok()) << *got;
  } else {
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(*got, want);
  }
}

// The cases follow Punycode's rule that the basic letters come before the last '-': "bcher-kva"
// keeps "bcher" and inserts the ü, and "abc-" has nothing to insert. The failures are a delta too
// large, a character outside the digit set, and non-ASCII input.
TEST(PunycodeTest, Labels) {
  struct Case {
    const char* in;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"e1afmkfd", "пример"},
      {"bcher-kva", "bücher"},
      {"ls8h", "\U0001F4A9"},
      {"abc-", "abc"},
      {"", ""},
      {"99999999999", nullptr},
      {"a!", nullptr},
      {"\xC3\xA9-abc", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ExpectText(decodePunycode(c.in), c.want);
  }
}

// An "XN--" prefix in any case is decoded, empty labels and a trailing dot survive, and one bad
// label fails the whole name.
TEST(PunycodeTest, HostNames) {
  struct Case {
    const char* in;
    const char* want;  // nullptr: an error
  } cases[] = {
      {"xn--e1afmkfd.xn--p1ai", "пример.рф"},
      {"XN--bcher-kva.example", "bücher.example"},
      {"example.com", "example.com"},
      {"[::1]", "[::1]"},
      {"a..b.", "a..b."},
      {"", ""},
      {"ok.xn--99999999999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ExpectText(unicodeHost(c.in), c.want);
  }
}

}  // namespace
}  // namespace kd::shell
