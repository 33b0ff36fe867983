// shaper.h - turns text into positioned glyphs.
//
// Lines break at explicit line feeds and, where a line would be wider than
// the maximum width, at the last space that fits (a word longer than the
// width is split between characters). A text with more lines than MaxLines
// is cut after the last allowed line, which then ends with the truncator,
// shortened until it fits.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/font.h"
#include "ui/geom.h"

namespace kd::ui {

/// Glyphs of one face at one size; positions are baseline origins relative
/// to the run's origin, in pixels.
struct GlyphRun {
  struct Glyph {
    int Index = 0;
    Point Pos;
  };
  std::shared_ptr<const ui::Face> Face;
  float PxPerEm = 0;
  std::vector<Glyph> Glyphs;
};

enum class TextAlignment : uint8_t { Start, Middle, End };

struct TextParams {
  ui::Font Font;
  float PxPerEm = 16;
  int MinWidth = 0;
  int MaxWidth = 1 << 24;
  TextAlignment Alignment = TextAlignment::Start;
  int MaxLines = 0;  // 0: no limit
  std::string Truncator = "…";
};

struct ShapedText {
  std::vector<std::shared_ptr<const GlyphRun>> Runs;  // one per face used
  ImagePoint Size;
  int Baseline = 0;  // distance from the bottom to the last line's baseline
  int Lines = 0;
  bool Truncated = false;
};

class Shaper {
 public:
  explicit Shaper(std::vector<FontFace> collection);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  ShapedText Layout(const TextParams& params, std::string_view text) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kd::ui
