// font.cpp - faces and the built-in collections.
#include "ui/font.h"

#include "ui/face.h"
#include "ui/font_data.h"

namespace kd::ui {

// The face is made first because stbtt_InitFont fills its info_ in place; only font index 0 of the
// bytes is read, and the vertical metrics are stored only after a successful parse.
std::shared_ptr<const Face> Face::FromMemory(const uint8_t* data, size_t size) {
  auto face = std::make_shared<Face>();
  int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (size < 12 || offset < 0 || !stbtt_InitFont(&face->info_, data, offset)) return nullptr;
  stbtt_GetFontVMetrics(&face->info_, &face->Ascent, &face->Descent, &face->LineGap);
  return face;
}

// The bearing is read only because stbtt_GetGlyphHMetrics writes both values.
int Face::Advance(int glyph) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info_, glyph, &advance, &bearing);
  return advance;
}

namespace {

FontFace Load(std::span<const uint8_t> bytes, FontWeight weight) {
  return {Font{"Noto Sans", weight}, Face::FromMemory(bytes.data(), bytes.size())};
}

}  // namespace

// Regular comes first, so a Font with an empty Typeface gets it.
std::vector<FontFace> BuiltinCollection() {
  return {Load(NotoSansRegular(), FontWeight::Normal), Load(NotoSansBold(), FontWeight::Bold)};
}

std::vector<FontFace> RegularCollection() { return {Load(NotoSansRegular(), FontWeight::Normal)}; }

}  // namespace kd::ui
