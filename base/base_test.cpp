// Tests of the error value, the COM holder, UTF conversions and path texts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/com_ref.h"
#include "base/error.h"
#include "base/log.h"
#include "base/path.h"
#include "base/utf.h"

namespace kd::base {
namespace {

// Error converts to true only for a failure, so `if (err)` reads as "if something went wrong", and
// ok() is its opposite.
TEST(ErrorTest, SuccessFailureAndEmptyText) {
  EXPECT_FALSE(Error());
  EXPECT_TRUE(Error().ok());
  const Error failed = Error::Fail("bad BV header magic");
  EXPECT_TRUE(failed);
  EXPECT_EQ(failed.text(), "bad BV header magic");
  // A failure whose text is empty is still a failure.
  EXPECT_TRUE(Error::Fail(""));
  // Equality tells a failure from success even when both carry the same empty text.
  EXPECT_NE(Error::Fail(""), Error());

  // Result<int> is built implicitly from either a value or an Error, and error() on a value gives
  // a success Error.
  Result<int> value = 7;
  EXPECT_TRUE(value.ok());
  EXPECT_EQ(*value, 7);
  EXPECT_FALSE(value.error());
  Result<int> failure = Error::Fail("EOF");
  EXPECT_FALSE(failure.ok());
  EXPECT_EQ(failure.error().text(), "EOF");
}

// Stands in for a COM object: counts its references.
struct countedObject {
  // Starts at 1 for the reference handed over through Out(), and each Release lowers it, so 0
  // afterwards means released exactly once.
  int refs = 1;
  void Release() { --refs; }
};

TEST(ComRefTest, EachReferenceIsReleasedExactlyOnce) {
  // Both objects outlive the inner scope, so their counts can be checked after every holder in it
  // is destroyed.
  countedObject a, b;
  {
    ComRef<countedObject> first;
    *first.Out() = &a;
    ComRef<countedObject> moved(std::move(first));
    // Moving takes the pointer without releasing it, so the source is empty and a.refs stays 1.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(a.refs, 1);
    ComRef<countedObject> other;
    *other.Out() = &b;
    other = std::move(moved);  // b's reference goes, a's moves over
    EXPECT_EQ(b.refs, 0);
    EXPECT_EQ(other.Get(), &a);
    EXPECT_TRUE(other);
    EXPECT_FALSE(moved);
    ComRef<countedObject>& same = other;
    other = std::move(same);  // to itself: kept
    EXPECT_EQ(a.refs, 1);
  }
  // Leaving the scope destroyed `other`, still holding a, and the emptied holders released
  // nothing, so a went once and b was not released again.
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(b.refs, 0);

  countedObject c;
  ComRef<countedObject> held;
  *held.Out() = &c;
  EXPECT_EQ(held.Take(), &c);  // handed over: not ours to release
  // Reset on an emptied holder does nothing, so c keeps its one reference.
  held.Reset();
  EXPECT_EQ(c.refs, 1);
  *held.Out() = &c;
  held.Out();  // a new out-parameter drops the old reference first
  EXPECT_EQ(c.refs, 0);
}

TEST(UtfTest, RoundTripsAndReplacesMalformed) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"ascii", u"ascii"},
      {"Папка\\видео.h264", u"Папка\\видео.h264"},
      {"ё «» … — •", u"ё «» … — •"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // outside the BMP: a surrogate pair
  };
  // Each case is checked in both directions, so the decoder and encoder agree on the same pair.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
  // The literal is split because a hex escape absorbs every following hex digit, and 'b' is one.
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("\xD0"), u"\uFFFD");                      // cut sequence
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  // A lone surrogate in UTF-16 becomes U+FFFD, whose UTF-8 form is three bytes.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// Every malformed form gives U+FFFD for its first byte only: what follows
// is decoded afresh, so a valid character after a broken one survives.
TEST(UtfTest, DecodesCodePointsStrictly) {
  const struct {
    const char* name;
    std::string utf8;
    std::u32string points;
  } cases[] = {
      {"ascii", "a/b", U"a/b"},
      {"two bytes", "\xD0\x9F", U"\u041F"},
      {"three bytes", "\xE2\x80\xA6", U"\u2026"},
      {"four bytes", "\xF0\x9F\x8E\xA5", U"\U0001F3A5"},
      {"highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"lowest two-byte", "\xC2\x80", U"\u0080"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut before a character", "\xE2\x82(", U"\uFFFD\uFFFD("},
      {"cut at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
      {"encoded high surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"encoded low surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
      {"above the last code point", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"stray continuation", "\x80x", U"\uFFFDx"},
      {"no such lead byte", "\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  // Cases are traced by name, since their raw bytes print unreadably.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToUtf32(c.utf8), c.points);
  }
}

TEST(UtfTest, CodePointsGoThroughUtf16) {
  EXPECT_EQ(Utf32ToUtf8(U"Пуск \U0001F3A5"), "Пуск \xF0\x9F\x8E\xA5");
  // Empty input gives empty output.
  EXPECT_EQ(Utf32ToUtf8(U""), "");
  // A surrogate alone has no UTF-8 form.
  EXPECT_EQ(Utf32ToUtf8(std::u32string(1, char32_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(PathTest, Extension) {
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"clip.H264", ".H264"},      {"a/b.c/file", ""},     {"a\\b.c\\file", ""},
      {"/x/y.tar.gz", ".gz"},      {"noext", ""},          {"dir.d/", ""},
      {"kdconverter.exe", ".exe"}, {".hidden", ".hidden"}, {"C:\\Видео\\запись.264", ".264"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Only the last component counts, with both separators recognised: "a/b.c/file" gives "",
    // "/x/y.tar.gz" gives ".gz", a leading dot counts (".hidden"), and case is kept.
    EXPECT_EQ(Extension(c.path), c.extension);
  }
}

TEST(PathTest, JoinDirAndBase) {
  // An empty folder leaves the name alone, an existing trailing separator is not doubled, and
  // otherwise the platform's kPathSeparator goes between.
  EXPECT_EQ(JoinPath("", "a"), "a");
  EXPECT_EQ(JoinPath("dir/", "a"), "dir/a");
  EXPECT_EQ(JoinPath("dir", "a"), std::string("dir") + kPathSeparator + "a");
  const struct {
    const char* path;
    const char* dir;
    const char* base;
  } cases[] = {
      {"/a/b/c.mp4", "/a/b", "c.mp4"},
      {"c.mp4", ".", "c.mp4"},
      {"/c.mp4", "/", "c.mp4"},
      {"C:\\out\\c.mp4", "C:\\out", "c.mp4"},
      {"C:\\c.mp4", "C:\\", "c.mp4"},
      {"a//b", "a", "b"},
      {"dir/", "dir", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A bare name's folder is ".", a root keeps its separator ("/", "C:\\"), repeated separators
    // collapse ("a//b" gives "a"), and a trailing one leaves an empty base.
    EXPECT_EQ(DirName(c.path), c.dir);
    EXPECT_EQ(BaseName(c.path), c.base);
  }
  EXPECT_EQ(AsciiLower("KDCONVERTER.EXE"), "kdconverter.exe");
}

TEST(LogTest, OneEntryPerCallWithOrWithoutTheDateAndTime) {
  std::vector<std::string> entries;
  // The sink records each entry and reports its byte count as a Result, and since it captures the
  // local vector by reference it must be dropped before the test ends.
  SetLogOutput([&](std::string_view e) -> Result<size_t> {
    entries.emplace_back(e);
    return e.size();
  });
  Log("DndEvent: [a b]");
  // Without the date and time the text goes out as given, with a newline added only when missing:
  // "" becomes "\n".
  SetLogDateTime(false);
  Log("already ended\n");
  Log("");
  // Puts back the date setting and drops the capturing sink, so later tests log as before.
  SetLogDateTime(true);
  SetLogOutput({});
  ASSERT_EQ(entries.size(), 3u);
  // The first entry is "YYYY/MM/DD HH:MM:SS ", then the text and a newline.
  EXPECT_TRUE(std::regex_match(entries[0],
                               std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d DndEvent: \[a b\]\n)")))
      << entries[0];
  EXPECT_EQ(entries[1], "already ended\n");
  EXPECT_EQ(entries[2], "\n");
}

}  // namespace
}  // namespace kd::base
