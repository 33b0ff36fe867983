/*
 * Tests editorState's translation between code-point and UTF-16 indices, and Replace. The Replace
 * tests check how the selection, composition and snippet move, and that a snippet breaking its
 * length invariant is still read within its text.
 */
#include "shell/editor_state.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

// The range length is the text's code-point count, which keeps the header's invariant.
editorState withSnippet(int start, std::string text) {
  editorState s;
  s.EditorState.Snippet.Range = {start, start + CountRunes(text)};
  s.EditorState.Snippet.Text = std::move(text);
  return s;
}

TEST(EditorStateTest, IndexTranslationAcrossAstralCharacters) {
  // The snippet spans 10..13 as a, emoji, b. Index 12 maps to 13 because the emoji takes two
  // units, and 13 maps to 14. Indices before the snippet, such as 3, stay as they are. Past its
  // end the offset carries on, so 20 maps to 21.
  editorState s = withSnippet(10, "a\U0001F600b");
  struct Case {
    int runes, utf16;
  } cases[] = {{-1, -1}, {3, 3}, {10, 10}, {11, 11}, {12, 13}, {13, 14}, {14, 15}, {20, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runes);
    EXPECT_EQ(s.UTF16Index(c.runes), c.utf16);
    EXPECT_EQ(s.RunesIndex(c.utf16), c.runes);
  }
}

TEST(EditorStateTest, ReplaceOrdersTheRangeAndMovesPositions) {
  editorState s = withSnippet(0, "0123456789");
  s.EditorState.Selection.Range = {7, 7};
  s.compose = {3, 4};
  // {5, 2} becomes {2, 5}, and "ab" makes newEnd 4. The selection at 7 lies past 5 and moves by 4
  // − 5 to 6. The composition at 3..4 is not past newEnd and stays.
  s.Replace({5, 2}, "ab");
  EXPECT_EQ(s.EditorState.Selection.Range, (TextRange{6, 6}));  // past the range: shifted
  EXPECT_EQ(s.compose, (TextRange{3, 4}));                      // inside, before newEnd: kept
  EXPECT_EQ(s.EditorState.Snippet.Range, (TextRange{0, 9}));
  EXPECT_EQ(s.EditorState.Snippet.Text, "01ab56789");

  // A position inside the replaced range beyond the new end collapses to it.
  editorState t = withSnippet(0, "0123456789");
  t.EditorState.Selection.Range = {4, 5};
  // newEnd is 2 + 1 = 3; both selection ends lie inside 2..6 beyond 3, so both collapse to 3.
  t.Replace({2, 6}, "x");
  EXPECT_EQ(t.EditorState.Selection.Range, (TextRange{3, 3}));
  EXPECT_EQ(t.EditorState.Snippet.Text, "01x6789");
}

TEST(EditorStateTest, ReplaceKeepsCompositionOffWhenNoneRuns) {
  editorState s = withSnippet(0, "abc");
  // A composition of (-1, -1) comes out of Replace unchanged.
  s.Replace({0, 0}, "xyz");
  EXPECT_EQ(s.compose, (TextRange{-1, -1}));
}

TEST(EditorStateTest, SnippetDiscardedOrExtended) {
  struct Case {
    TextRange range;
    std::string text;
    TextRange wantRange;
    std::string wantText;
  } cases[] = {
      {{20, 22}, "hé", {20, 22}, "hé"},     // apart: the snippet is the insertion alone
      {{15, 15}, "!", {10, 16}, "héllo!"},  // touching the end: extended
      {{8, 10}, "ab", {8, 15}, "abhéllo"},  // touching the start
      {{11, 13}, "\U0001F600", {10, 14}, "h\U0001F600lo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The snippet "héllo" spans 10..15. For the emoji case the head is 1 ("h"), the tail starts at
    // offset 3 ("lo"), and the range becomes 10..14.
    editorState s = withSnippet(10, "héllo");
    s.Replace(c.range, c.text);
    EXPECT_EQ(s.EditorState.Snippet.Range, c.wantRange);
    EXPECT_EQ(s.EditorState.Snippet.Text, c.wantText);
  }
}

TEST(EditorStateTest, SnippetShorterThanItsRangeIsHandledSafely) {
  editorState s;
  s.EditorState.Snippet.Range = {0, 10};
  s.EditorState.Snippet.Text = "ab";  // breaks the invariant
  // The head is min(5, 2) = 2, giving "ab". The tail starts at 7, which is not below the 2 code
  // points held, so nothing is appended.
  s.Replace({5, 7}, "x");
  EXPECT_EQ(s.EditorState.Snippet.Text, "abx");
}

}  // namespace
}  // namespace kd::shell
