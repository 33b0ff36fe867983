// face.h - a parsed TrueType face over bytes that outlive it.
#pragma once

#include <stb_truetype.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kd::ui {

class Face {
 public:
  /// Parses the font at `data`, which must stay valid for the face's life;
  /// none when the bytes are no font.
  static std::shared_ptr<const Face> FromMemory(const uint8_t* data, size_t size);

  const stbtt_fontinfo& Info() const { return info_; }
  /// The scale from font units to pixels for a size of `pxPerEm`.
  float Scale(float pxPerEm) const { return stbtt_ScaleForMappingEmToPixels(&info_, pxPerEm); }
  /// 0 when the face has no glyph for the code point.
  int GlyphIndex(char32_t c) const { return stbtt_FindGlyphIndex(&info_, int(c)); }
  /// The advance of a glyph in font units.
  int Advance(int glyph) const;

  int Ascent = 0;   // font units, above the baseline
  int Descent = 0;  // font units, negative below the baseline
  int LineGap = 0;

 private:
  stbtt_fontinfo info_{};
};

}  // namespace kd::ui
