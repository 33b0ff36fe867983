// editor_state.cpp - range replacement and index translation of editorState.
#include "shell/editor_state.h"

#include <algorithm>

#include "base/utf.h"

namespace kd::shell {
namespace {

// Text is counted in code points; a malformed byte counts as one.
std::u32string ToRunes(const std::string& utf8) { return base::Utf8ToUtf32(utf8); }

bool IsAstral(char32_t c) { return c >= 0x10000 && c <= 0x10FFFF; }

}  // namespace

int CountRunes(const std::string& text) { return static_cast<int>(ToRunes(text).size()); }

void editorState::Replace(TextRange r, const std::string& text) {
  if (r.Start > r.End) std::swap(r.Start, r.End);
  std::u32string inserted = ToRunes(text);
  const int n = static_cast<int>(inserted.size());
  const int newEnd = r.Start + n;

  auto adjust = [&](int& p) {
    if (p > r.End) {
      p += newEnd - r.End;
    } else if (p > newEnd) {
      p = newEnd;
    }
  };
  adjust(EditorState.Selection.Range.Start);
  adjust(EditorState.Selection.Range.End);
  if (compose.Start != -1) {
    adjust(compose.Start);
    adjust(compose.End);
  }

  ui::EditorSnippet& s = EditorState.Snippet;
  // Touching ranges count as overlapping: the insertion extends the snippet.
  if (r.End < s.Range.Start || s.Range.End < r.Start) s = ui::EditorSnippet{{r.Start, r.Start}, ""};

  // A snippet shorter than its range breaks the invariant; the offsets are
  // clamped to its text so such a state cannot read out of bounds.
  std::u32string old = ToRunes(s.Text);
  const int oldLen = static_cast<int>(old.size());
  std::u32string next;
  const int head = std::min(r.Start - s.Range.Start, oldLen);
  if (head > 0) next.append(old, 0, static_cast<size_t>(head));
  next += inserted;
  if (r.End < s.Range.End) {
    const int tail = std::max(r.End - s.Range.Start, 0);
    if (tail < oldLen) next.append(old, static_cast<size_t>(tail));
  }
  s.Range.Start = std::min(r.Start, s.Range.Start);
  s.Range.End = s.Range.Start + static_cast<int>(next.size());
  s.Text = base::Utf32ToUtf8(next);
}

int editorState::UTF16Index(int n) const {
  if (n == -1) return -1;
  if (n < EditorState.Snippet.Range.Start) return n;
  int u = EditorState.Snippet.Range.Start;
  int k = n - EditorState.Snippet.Range.Start;
  for (char32_t c : ToRunes(EditorState.Snippet.Text)) {
    if (k <= 0) break;
    u += IsAstral(c) ? 2 : 1;
    --k;
  }
  return u + k;
}

int editorState::RunesIndex(int u) const {
  if (u == -1) return -1;
  if (u < EditorState.Snippet.Range.Start) return u;
  int c = EditorState.Snippet.Range.Start;
  int k = u - EditorState.Snippet.Range.Start;
  for (char32_t r : ToRunes(EditorState.Snippet.Text)) {
    if (k <= 0) break;
    ++c;
    k -= IsAstral(r) ? 2 : 1;
  }
  return c + k;
}

}  // namespace kd::shell
