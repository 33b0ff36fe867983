// font.h - font faces and the collections built into the program.
//
// The built-in collection is Noto Sans Regular and Bold, embedded at build
// time; together they cover Latin and Cyrillic.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kd::ui {

enum class FontWeight : uint16_t { Normal = 400, Bold = 700 };

/// What a text asks for.
struct Font {
  std::string Typeface;  // empty: the collection's first
  FontWeight Weight = FontWeight::Normal;
  friend bool operator==(const Font&, const Font&) = default;
};

/// A parsed font file; immutable, shared by shapers and the rasteriser.
class Face;

struct FontFace {
  ui::Font Font;
  std::shared_ptr<const ui::Face> Face;
};

/// Noto Sans Regular and Bold.
std::vector<FontFace> BuiltinCollection();
/// Noto Sans Regular alone.
std::vector<FontFace> RegularCollection();

}  // namespace kd::ui
