// ime_windows.cpp - the system's input method and the mirrored editor state.
#include "shell/window_windows.h"
// After windows.h.
#include <imm.h>

#include <algorithm>
#include <string>

#include "base/utf.h"

namespace kd::shell {
namespace {

// The window's input context, released on every way out.
class inputContext {
 public:
  // Acquires the context when built; the destructor gives it back only when one was obtained, and
  // copying is deleted so it is never released twice.
  explicit inputContext(::HWND h) : hwnd(h), himc(ImmGetContext(h)) {}
  ~inputContext() {
    if (himc != nullptr) ImmReleaseContext(hwnd, himc);
  }
  inputContext(const inputContext&) = delete;
  inputContext& operator=(const inputContext&) = delete;
  ::HWND hwnd;
  HIMC himc;
};

// Reads in two calls: the first asks the size in bytes, the second fills that many UTF-16 units; a
// reply of zero or less gives empty text, and the buffer is cut to what was read before conversion
// to UTF-8.
std::string compositionText(HIMC himc, DWORD flag) {
  LONG bytes = ImmGetCompositionStringW(himc, flag, nullptr, 0);
  if (bytes <= 0) return {};
  std::wstring units(size_t(bytes) / sizeof(wchar_t), L'\0');
  LONG got = ImmGetCompositionStringW(himc, flag, units.data(), DWORD(bytes));
  if (got <= 0) return {};
  units.resize(std::min(units.size(), size_t(got) / sizeof(wchar_t)));
  return base::WideToUtf8(units);
}

TextRange ordered(TextRange r) {
  if (r.Start > r.End) std::swap(r.Start, r.End);
  return r;
}

}  // namespace

// A change of selection or snippet makes the input method's pending composition stale, so it is
// cancelled; other edits leave it alone.
void window::EditorStateChanged(const editorState& old, const editorState& now) {
  inputContext ctx(windowHandle());
  if (ctx.himc == nullptr) return;
  const ui::EditorState &a = old.EditorState, &b = now.EditorState;
  if (a.Selection.Range != b.Selection.Range || a.Snippet != b.Snippet) {
    ImmNotifyIME(ctx.himc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  }
}

LRESULT window::imeMessage(UINT msg, LPARAM lParam) {
  if (w == nullptr) return 1;
  if (msg == WM_IME_ENDCOMPOSITION) {
    // Ending a composition clears the composing region, with -1 at both ends, and flushes the
    // events this produced.
    w->SetComposingRegion({-1, -1});
    loop->FlushEvents();
    return 1;
  }
  inputContext ctx(windowHandle());
  if (ctx.himc == nullptr) return 1;
  editorState st = w->EditorState();
  if (msg == WM_IME_STARTCOMPOSITION) {
    const ui::EditorSelection& sel = st.EditorState.Selection;
    // The composition and candidate windows go to the bottom of the caret, its position plus
    // descent, in window coordinates, rounded by adding a half.
    ui::Point caret =
        sel.Transform.Transform({sel.Caret.Pos.X, sel.Caret.Pos.Y + sel.Caret.Descent});
    POINT at{LONG(caret.X + 0.5f), LONG(caret.Y + 0.5f)};
    COMPOSITIONFORM comp{};
    comp.dwStyle = CFS_POINT;
    comp.ptCurrentPos = at;
    ImmSetCompositionWindow(ctx.himc, &comp);
    CANDIDATEFORM cand{};
    cand.dwIndex = 0;
    cand.dwStyle = CFS_CANDIDATEPOS;
    cand.ptCurrentPos = at;
    ImmSetCandidateWindow(ctx.himc, &cand);
    return 1;
  }
  // WM_IME_COMPOSITION
  TextRange r = ordered(st.compose.Start != -1 ? st.compose : st.EditorState.Selection.Range);
  std::string text;
  if (lParam & GCS_RESULTSTR) {
    text = compositionText(ctx.himc, GCS_RESULTSTR);
  } else if (lParam & GCS_COMPSTR) {
    text = compositionText(ctx.himc, GCS_COMPSTR);
  }
  int n = CountRunes(text);
  w->EditorReplace(r, text);
  editorState now = w->EditorState();
  int start = r.Start;
  if (lParam & GCS_DELTASTART) {
    LONG d = ImmGetCompositionStringW(ctx.himc, GCS_DELTASTART, nullptr, 0);
    // The input method's offset counts UTF-16 units from the region's start, so it goes through
    // the edited state's index maps; a negative reply counts as 0. For example, start rune 5 and
    // offset 2 give RunesIndex(UTF16Index(5) + 2).
    start = now.RunesIndex(now.UTF16Index(r.Start) + std::max(0, int(d)));
  }
  w->SetComposingRegion({start, r.Start + n});
  int caret = r.Start + n;
  if (lParam & GCS_CURSORPOS) {
    LONG c = ImmGetCompositionStringW(ctx.himc, GCS_CURSORPOS, nullptr, 0);
    caret = now.RunesIndex(now.UTF16Index(r.Start) + std::max(0, int(c)));
  }
  w->SetEditorSelection({caret, caret});
  loop->FlushEvents();
  return 1;
}

}  // namespace kd::shell
