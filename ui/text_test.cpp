// text_test.cpp - shaping, line breaking and truncation.
#include <gtest/gtest.h>

#include <vector>

#include "ui/face.h"
#include "ui/shaper.h"

namespace kd::ui {
namespace {

// A single static shaper, built on first use from the builtin collection, is shared by every test.
const Shaper& TestShaper() {
  static const Shaper shaper(BuiltinCollection());
  return shaper;
}

// MinWidth stays 0, so the reported width shrinks to the widest line, capped at maxWidth.
ShapedText Shape(std::string_view text, int maxWidth, int maxLines = 0,
                 TextAlignment align = TextAlignment::Start) {
  TextParams p;
  p.PxPerEm = 14;
  p.MaxWidth = maxWidth;
  p.MaxLines = maxLines;
  p.Alignment = align;
  return TestShaper().Layout(p, text);
}

// Counts glyphs across all runs. The shaper puts no glyph in a run for a space, so spaces are not
// counted.
size_t GlyphCount(const ShapedText& t) {
  size_t n = 0;
  for (const auto& r : t.Runs) n += r->Glyphs.size();
  return n;
}

// A glyph index of 0 means the face lacks the character, which is the same test Shape uses when it
// falls back to another face.
TEST(Fonts, BuiltinFacesCoverLatinCyrillicAndPunctuation) {
  auto faces = BuiltinCollection();
  ASSERT_EQ(faces.size(), 2u);
  for (const FontFace& f : faces) {
    ASSERT_TRUE(f.Face);
    for (char32_t c : std::u32string(U"AzЁёЖя«»…—•0%")) {
      EXPECT_NE(f.Face->GlyphIndex(c), 0) << "U+" << std::hex << unsigned(c);
    }
  }
  EXPECT_EQ(faces[1].Font.Weight, FontWeight::Bold);
  EXPECT_EQ(RegularCollection().size(), 1u);
}

TEST(Shaper, BreaksAtSpacesAndLineFeeds) {
  struct Case {
    const char* text;
    int maxWidth;
    int lines;
  } cases[] = {
      {"Пуск", 1000, 1},          {"one two three", 1000, 1}, {"one two three", 40, 3},
      {"first\nsecond", 1000, 2}, {"a\n\nb", 1000, 3},        {"", 1000, 1},
  };
  // "one two three" at width 40 breaks at each space into three lines. The empty middle paragraph
  // of "a\n\nb" still counts as a line, and empty text yields one empty line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShapedText t = Shape(c.text, c.maxWidth);
    EXPECT_EQ(t.Lines, c.lines);
    EXPECT_LE(t.Size.X, c.maxWidth);
    EXPECT_FALSE(t.Truncated);
  }
}

// Indices come run by run, in face order, then in placement order within each run.
std::vector<int> GlyphIndices(const ShapedText& t) {
  std::vector<int> out;
  for (const auto& r : t.Runs) {
    for (const auto& g : r->Glyphs) out.push_back(g.Index);
  }
  return out;
}

// Malformed UTF-8 shapes as the strict decoding spells it: a broken form is
// replacement characters, and what follows it is kept.
TEST(Shaper, MalformedTextShapesAsReplacementCharacters) {
  const struct {
    const char* name;
    const char* text;
    const char* same;  // the same text as valid UTF-8
  } cases[] = {
      {"overlong slash", "a\xC0\xAF", "a\uFFFD\uFFFD"},
      {"cut before a bracket", "\xE2\x82(", "\uFFFD\uFFFD("},
      {"encoded surrogate",
       "\xED\xA0\x80"
       "b",
       "\uFFFD\uFFFD\uFFFDb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Equal index lists mean each broken sequence shaped as the same replacement glyphs as the
    // valid text.
    EXPECT_EQ(GlyphIndices(Shape(c.text, 1000)), GlyphIndices(Shape(c.same, 1000)));
  }
}

TEST(Shaper, CutTextEndsWithEllipsisWithinTheWidth) {
  const std::string text = "Очень длинное имя файла записи с камеры.h264";
  // At width 100000 the text fits on one line, so this shaping is not cut.
  const ShapedText full = Shape(text, 100000, 1);
  const ShapedText cut = Shape(text, 120, 1);
  EXPECT_EQ(cut.Lines, 1);
  EXPECT_TRUE(cut.Truncated);
  EXPECT_LE(cut.Size.X, 120);
  // The lower bound shows words were packed into the line before the ellipsis replaced the rest.
  EXPECT_GT(cut.Size.X, 90) << "the line is filled before it is cut";
  EXPECT_LT(GlyphCount(cut), GlyphCount(full));
  // The last glyph is the ellipsis.
  const Face& face = *cut.Runs[0]->Face;
  // Runs are grouped by face rather than by position, so the visually last glyph is found by its
  // largest x.
  int last = -1;
  float lastX = -1;
  for (const auto& r : cut.Runs) {
    for (const auto& g : r->Glyphs) {
      if (g.Pos.X > lastX) {
        lastX = g.Pos.X;
        last = g.Index;
      }
    }
  }
  EXPECT_EQ(last, face.GlyphIndex(U'…'));
  EXPECT_FALSE(Shape(text, 100000, 1).Truncated);
}

TEST(Shaper, AlignsLinesWithinTheWidth) {
  TextParams p;
  p.PxPerEm = 14;
  p.MinWidth = 200;
  p.MaxWidth = 200;
  // Each call overwrites p.Alignment, so the three calls below shape the same text three ways.
  auto firstX = [&](TextAlignment a) {
    p.Alignment = a;
    return TestShaper().Layout(p, "Size").Runs[0]->Glyphs[0].Pos.X;
  };
  const float start = firstX(TextAlignment::Start), middle = firstX(TextAlignment::Middle),
              end = firstX(TextAlignment::End);
  // With MinWidth and MaxWidth both 200, the width is 200. Middle places the glyph at floor((200 −
  // width) / 2), which is over 50 while "Size" is narrower than 100.
  EXPECT_EQ(start, 0);
  EXPECT_GT(middle, 50);
  EXPECT_GT(end, middle);
  p.Alignment = TextAlignment::End;
  ShapedText t = TestShaper().Layout(p, "Size");
  // End alignment still reports the full width of 200.
  EXPECT_EQ(t.Size.X, 200);
}

}  // namespace
}  // namespace kd::ui
