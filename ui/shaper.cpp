// shaper.cpp - line breaking, truncation and glyph placement.
//
// [SECTION] Faces and code points
// [SECTION] Lines
// [SECTION] Placement
#include "ui/shaper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "base/utf.h"
#include "ui/face.h"

namespace kd::ui {

// [SECTION] Faces and code points

namespace {

// One shaped character: its face, glyph and advance in pixels.
struct Glyph {
  char32_t Code;
  int Face;
  int Index;
  float Advance;
};

}  // namespace

struct Shaper::State {
  std::vector<FontFace> faces;
  // Glyph lookups per face and code point; shaping runs on one thread at a
  // time per shaper, the lock only guards against misuse.
  std::mutex mu;
  std::vector<std::unordered_map<char32_t, int>> glyphs;
  std::vector<std::unordered_map<int, int>> advances;

  int PrimaryFace(const Font& font) const {
    int best = -1, bestScore = 1 << 30;
    for (size_t i = 0; i < faces.size(); ++i) {
      if (!faces[i].Face) continue;
      int score = std::abs(int(faces[i].Font.Weight) - int(font.Weight));
      if (!font.Typeface.empty() && faces[i].Font.Typeface != font.Typeface) score += 10000;
      if (score < bestScore) {
        best = int(i);
        bestScore = score;
      }
    }
    return best;
  }

  int GlyphOf(int face, char32_t c) {
    auto& map = glyphs[face];
    auto it = map.find(c);
    if (it != map.end()) return it->second;
    int g = faces[face].Face->GlyphIndex(c);
    map.emplace(c, g);
    return g;
  }

  int AdvanceOf(int face, int glyph) {
    auto& map = advances[face];
    auto it = map.find(glyph);
    if (it != map.end()) return it->second;
    int a = faces[face].Face->Advance(glyph);
    map.emplace(glyph, a);
    return a;
  }

  // Picks the primary face, or the first other face that has the glyph.
  Glyph Shape(int primary, char32_t c, float pxPerEm) {
    int face = primary, index = GlyphOf(primary, c);
    if (index == 0) {
      for (size_t i = 0; i < faces.size(); ++i) {
        if (int(i) == primary || !faces[i].Face) continue;
        if (int g = GlyphOf(int(i), c); g != 0) {
          face = int(i);
          index = g;
          break;
        }
      }
    }
    const Face& f = *faces[face].Face;
    return {c, face, index, float(AdvanceOf(face, index)) * f.Scale(pxPerEm)};
  }
};

Shaper::Shaper(std::vector<FontFace> collection) : state_(std::make_unique<State>()) {
  state_->faces = std::move(collection);
  state_->glyphs.resize(state_->faces.size());
  state_->advances.resize(state_->faces.size());
}

Shaper::~Shaper() = default;

// [SECTION] Lines

namespace {

using Line = std::vector<Glyph>;

float Width(const Line& line) {
  float w = 0;
  for (const Glyph& g : line) w += g.Advance;
  return w;
}

void TrimTrailingSpaces(Line& line) {
  while (!line.empty() && line.back().Code == U' ') line.pop_back();
}

// Breaks one paragraph into lines no wider than maxWidth: at the last space
// that fits, else between characters.
void BreakParagraph(const Line& para, float maxWidth, std::vector<Line>& out) {
  size_t start = 0;
  if (para.empty()) {
    out.emplace_back();
    return;
  }
  while (start < para.size()) {
    float w = 0;
    size_t end = start, lastSpace = SIZE_MAX;
    while (end < para.size()) {
      const Glyph& g = para[end];
      if (g.Code == U' ') lastSpace = end;
      // Spaces may hang past the edge.
      if (g.Code != U' ' && w + g.Advance > maxWidth + 0.01f && end > start) break;
      w += g.Advance;
      ++end;
    }
    if (end < para.size() && lastSpace != SIZE_MAX && lastSpace > start) end = lastSpace + 1;
    Line line(para.begin() + long(start), para.begin() + long(end));
    // Spaces at a break hang into the margin; a paragraph's own trailing
    // spaces keep their width, so "• " and "  " marks line up.
    if (end < para.size()) TrimTrailingSpaces(line);
    out.push_back(std::move(line));
    start = end;
    // A wrapped line starts at its first word.
    while (start < para.size() && para[start].Code == U' ') ++start;
  }
}

}  // namespace

// [SECTION] Placement

ShapedText Shaper::Layout(const TextParams& params, std::string_view text) const {
  ShapedText out;
  State& s = *state_;
  std::lock_guard lock(s.mu);
  const int primary = s.PrimaryFace(params.Font);
  if (primary < 0) return out;
  const Face& face = *s.faces[primary].Face;
  const float scale = face.Scale(params.PxPerEm);
  const int ascent = int(std::ceil(float(face.Ascent) * scale));
  const int lineHeight = int(std::ceil(float(face.Ascent - face.Descent + face.LineGap) * scale));
  const float maxWidth = float(std::max(0, params.MaxWidth));

  // Paragraphs at line feeds, then lines within each.
  std::vector<Line> lines;
  std::vector<Line> paragraphs(1);
  for (char32_t c : base::Utf8ToUtf32(text)) {
    if (c == U'\n') {
      paragraphs.emplace_back();
    } else if (c != U'\r') {
      paragraphs.back().push_back(s.Shape(primary, c == U'\t' ? U' ' : c, params.PxPerEm));
    }
  }
  std::vector<size_t> paragraphOf;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    BreakParagraph(paragraphs[p], maxWidth, lines);
    paragraphOf.resize(lines.size(), p);
  }

  if (params.MaxLines > 0 && int(lines.size()) > params.MaxLines) {
    // The last line kept takes the rest of its paragraph, cut to fit with
    // the truncator after it.
    size_t keep = size_t(params.MaxLines);
    Line last = lines[keep - 1];
    size_t p = paragraphOf[keep - 1];
    for (size_t i = keep; i < lines.size() && paragraphOf[i] == p; ++i) {
      last.push_back(s.Shape(primary, U' ', params.PxPerEm));
      last.insert(last.end(), lines[i].begin(), lines[i].end());
    }
    Line truncator;
    for (char32_t c : base::Utf8ToUtf32(params.Truncator)) {
      truncator.push_back(s.Shape(primary, c, params.PxPerEm));
    }
    const float tw = Width(truncator);
    while (!last.empty() && Width(last) + tw > maxWidth + 0.01f) last.pop_back();
    TrimTrailingSpaces(last);
    last.insert(last.end(), truncator.begin(), truncator.end());
    lines.resize(keep);
    lines[keep - 1] = std::move(last);
    out.Truncated = true;
  }

  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, Width(l));
  const int width =
      std::min(std::max(int(std::ceil(widest)), params.MinWidth), std::max(0, params.MaxWidth));

  std::map<int, std::shared_ptr<GlyphRun>> runs;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float lw = Width(lines[i]);
    float x = 0;
    switch (params.Alignment) {
      case TextAlignment::Start:
        break;
      case TextAlignment::Middle:
        x = std::floor((float(width) - lw) / 2);
        break;
      case TextAlignment::End:
        x = float(width) - lw;
        break;
    }
    const float y = float(int(i) * lineHeight + ascent);
    for (const Glyph& g : lines[i]) {
      if (g.Code != U' ') {
        auto& run = runs[g.Face];
        if (!run) {
          run = std::make_shared<GlyphRun>();
          run->Face = s.faces[g.Face].Face;
          run->PxPerEm = params.PxPerEm;
        }
        run->Glyphs.push_back({g.Index, {x, y}});
      }
      x += g.Advance;
    }
  }
  for (auto& [index, run] : runs) out.Runs.push_back(std::move(run));
  out.Lines = int(lines.size());
  out.Size = {width, int(lines.size()) * lineHeight};
  const int lastBaseline = (int(lines.size()) - 1) * lineHeight + ascent;
  out.Baseline = out.Size.Y - lastBaseline;
  return out;
}

}  // namespace kd::ui
