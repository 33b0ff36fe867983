// paint_items_test.cpp - the items of a frame: their bounds and equality.
#include "ui/paint_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ui/decorations.h"
#include "ui/label.h"
#include "ui/raster.h"
#include "ui/theme.h"

namespace kd::ui {
namespace {

// The shaper is static, so it is built once and shared by every test.
Theme TestTheme() {
  static std::shared_ptr<Shaper> shaper = std::make_shared<Shaper>(BuiltinCollection());
  return NewTheme(shaper);
}

// The list is reset first, and the layout is given exactly `size`.
LayoutContext Context(OpList& ops, ImagePoint size) {
  ops.Reset();
  return {Constraints::Exact(size), {1, 1}, {}, {}, {}, &ops};
}

// Limiting the label to one line keeps each label to a single row of glyphs.
void Label(LayoutContext ctx, const std::string& text, float size, bool bold = false) {
  LabelStyle l = MakeLabel(TestTheme(), size, text);
  l.MaxLines = 1;
  if (bold) l.Font.Weight = FontWeight::Bold;
  l.Layout(ctx);
}

// Every pixel that a frame of one item draws lies within the item's bounds.
void ExpectBoundsHoldThePixels(const OpList& ops, ImagePoint size) {
  // The union of every item's bounds is the area all drawn pixels must fall in.
  PaintItems items;
  items.Build(ops);
  ImageRect bounds;
  for (size_t i = 0; i < items.Items().size(); ++i) bounds = bounds.Union(items.Bounds(i));
  Image img;
  // The background is fully transparent, so any pixel with nonzero alpha was drawn.
  Rasterizer().Render(ops, size, {0, 0, 0, 0}, img);
  int outside = 0;
  ImageRect drawn;
  for (int y = 0; y < img.Height; ++y) {
    for (int x = 0; x < img.Width; ++x) {
      if (img.At(x, y).A == 0) continue;
      // The drawn extent serves only the failure message.
      drawn = drawn.Union({{x, y}, {x + 1, y + 1}});
      const bool in =
          x >= bounds.Min.X && x < bounds.Max.X && y >= bounds.Min.Y && y < bounds.Max.Y;
      // This counts drawn pixels that lie outside the bounds.
      outside += !in;
    }
  }
  EXPECT_EQ(outside, 0) << "drawn " << drawn.Min.X << "," << drawn.Min.Y << " to " << drawn.Max.X
                        << "," << drawn.Max.Y << ", bounds " << bounds.Min.X << "," << bounds.Min.Y
                        << " to " << bounds.Max.X << "," << bounds.Max.Y;
}

TEST(PaintItems, BoundsHoldEveryPixelDrawn) {
  const ImagePoint size{120, 80};
  struct Case {
    const char* name;
    std::function<void(LayoutContext&)> draw;
  } cases[] = {
      {"a rounded rectangle at fractions",
       [](LayoutContext& c) {
         // The fractional coordinates test that ShapeBounds and OuterPixels round outward.
         StackGuard r = c.Ops->PushClipRoundRect({{10.3f, 5.7f}, {60.2f, 33.1f}}, 7.5f);
         c.Ops->SetColor(Rgb(0x2563EB));
         c.Ops->Paint();
       }},
      {"a rotated rectangle",
       [](LayoutContext& c) {
         // Since 0.8 squared plus 0.6 squared is 1, this is a pure rotation plus an offset.
         StackGuard t = c.Ops->PushTransform({0.8f, -0.6f, 40, 0.6f, 0.8f, 10});
         StackGuard r = c.Ops->PushClipRect({{0, 0}, {40, 20}});
         c.Ops->SetColor(Rgb(0x2563EB));
         c.Ops->Paint();
       }},
      {"a stroked curve, scaled",
       [](LayoutContext& c) {
         Path p;
         p.MoveTo({5, 30});
         p.CubeTo({15, -10}, {35, 60}, {50, 5});
         // The unequal scale stretches the stroke's width along with its path.
         StackGuard t = c.Ops->PushTransform(Affine2D::Scale({0, 0}, {1.7f, 1.3f}));
         StackGuard s = c.Ops->PushClipStroke(std::move(p), 3.3f);
         c.Ops->SetColor(Rgb(0xDC2626));
         c.Ops->Paint();
       }},
      {"window glyphs",
       [](LayoutContext& c) {
         // The fractional rectangles and line widths test rounding at the glyph edges.
         DrawWindowGlyph(c, WindowGlyph::Close, {{10.5f, 10.25f}, {40.5f, 40}}, 1.4f,
                         Rgb(0x111827));
         DrawWindowGlyph(c, WindowGlyph::Restore, {{50.5f, 10}, {80, 40.5f}}, 2.1f, Rgb(0x111827));
       }},
      {"a paint under nested clips, one outside another",
       [](LayoutContext& c) {
         // The two rectangles overlap only from (40,40) to (50,50), where the radius 10 cuts the
         // corner, so the paint covers a thin sliver.
         StackGuard a = c.Ops->PushClipRoundRect({{0, 0}, {50, 50}}, 10);
         StackGuard b = c.Ops->PushClipRect({{40, 40}, {90, 70}});
         c.Ops->SetColor(Rgb(0x16A34A));
         c.Ops->Paint();
       }},
      {"rotated text",
       [](LayoutContext& c) {
         // 0.94 and 0.34 make a near-rotation, so the text goes down the outline branch of
         // GlyphPixels.
         StackGuard t = c.Ops->PushTransform({0.94f, -0.34f, 10, 0.34f, 0.94f, 30});
         // The text mixes accented and non-Latin letters with a descender.
         Label(c, "Повёрнуто ÿ", 17);
       }},
      {"text under a rounded clip",
       [](LayoutContext& c) {
         StackGuard r = c.Ops->PushClipRoundRect({{12.5f, 8.5f}, {70, 30}}, 6);
         // The offset shifts the text so that the rounded clip cuts it.
         StackGuard at = c.Ops->PushOffset({8, 6});
         Label(c, "Clipped Ёжик", 15, true);
       }},
  };
  // Each case gets a fresh list of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpList ops;
    LayoutContext ctx = Context(ops, size);
    c.draw(ctx);
    ExpectBoundsHoldThePixels(ops, size);
  }
}

// Plain text lands on a quarter-pixel grid: every phase, several sizes.
TEST(PaintItems, TextBoundsHoldEveryPixelAtEveryPhase) {
  const ImagePoint size{160, 50};
  // The sizes include a fractional one, so glyph scales are not whole numbers.
  for (float px : {9.f, 13.5f, 20.f}) {
    // Sixteenths give phases both on and between the quarter-pixel steps of the rasteriser.
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
      SCOPED_TRACE(std::to_string(px) + " px, phase " + std::to_string(sixteenth) + "/16");
      const float f = float(sixteenth) / 16;
      OpList ops;
      LayoutContext ctx = Context(ops, size);
      // An offset keeps A = E = 1 and B = D = 0, so the bitmap branch of GlyphPixels is the one
      // tested.
      StackGuard at = ctx.Ops->PushTransform(Affine2D::Offset({3 + f, 4 + f}));
      // Odd phases use the bold face, so both faces run through every size.
      Label(ctx, "Wg|fjÅ«Щ»", px, sixteenth % 2 == 1);
      ExpectBoundsHoldThePixels(ops, size);
    }
  }
}

TEST(PaintItems, ItemsEqualByContent) {
  auto rect = [](OpList& o, ImageRect r, Color c) {
    StackGuard clip = o.PushClipRect(r);
    o.SetColor(c);
    o.Paint();
  };
  auto curve = [](float end) {
    Path p;
    p.MoveTo({1, 1});
    p.QuadTo({20, 0}, {end, 30});
    return p;
  };
  auto paint = [](OpList& o) {
    o.SetColor(Rgb(0x102030));
    o.Paint();
  };
  using Draw = std::function<void(OpList&)>;
  struct Case {
    const char* name;
    Draw a, b;
    bool same;
  } cases[] = {
      {"the same rectangle, recorded twice",
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       true},
      {"another colour",
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102031));
       },
       false},
      {"another alpha",
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, WithAlpha(Rgb(0x102030), 254));
       },
       false},
      {"equal paths in separate objects",
       [&](OpList& o) {
         StackGuard s = o.PushClipStroke(curve(30), 2);
         paint(o);
       },
       [&](OpList& o) {
         StackGuard s = o.PushClipStroke(curve(30), 2);
         paint(o);
       },
       true},
      {"a path point one step of float away",
       [&](OpList& o) {
         StackGuard s = o.PushClipPath(curve(30));
         paint(o);
       },
       [&](OpList& o) {
         // nextafter gives the next representable float above 30, so only the lowest bit differs.
         StackGuard s = o.PushClipPath(curve(std::nextafter(30.0f, 31.0f)));
         paint(o);
       },
       false},
      {"another stroke width",
       [&](OpList& o) {
         StackGuard s = o.PushClipStroke(curve(30), 2);
         paint(o);
       },
       [&](OpList& o) {
         StackGuard s = o.PushClipStroke(curve(30), 2.5f);
         paint(o);
       },
       false},
      {"a clip under another transform",
       [&](OpList& o) {
         // The second case draws the same pixels through an offset and a shifted clip, but the
         // recorded transform differs, so the items compare unequal.
         StackGuard r = o.PushClipRoundRect({{0, 0}, {10, 10}}, 3);
         paint(o);
       },
       [&](OpList& o) {
         StackGuard t = o.PushOffset({0, 1});
         StackGuard r = o.PushClipRoundRect({{0, -1}, {10, 9}}, 3);
         paint(o);
       },
       false},
      {"a clip more in the chain",
       [&](OpList& o) {
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       [&](OpList& o) {
         // The outer clip cuts nothing, yet it lengthens the chain, so the items differ.
         StackGuard outer = o.PushClipRect({{0, 0}, {100, 100}});
         rect(o, {{1, 1}, {9, 9}}, Rgb(0x102030));
       },
       false},
      {"the same text",
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Пуск", 14);
       },
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Пуск", 14);
       },
       true},
      {"another text",
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Пуск", 14);
       },
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Стоп", 14);
       },
       false},
      {"text in another face",
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Пуск", 14);
       },
       [](OpList& o) {
         // Bold selects another face object, so the comparison by pointer fails.
         Label(Context(o, {80, 30}), "Пуск", 14, true);
       },
       false},
      {"text moved by a fraction",
       [](OpList& o) {
         Label(Context(o, {80, 30}), "Пуск", 14);
       },
       [](OpList& o) {
         // The context is built by hand after the push, because Context would reset the list and
         // drop the transform.
         o.Reset();
         StackGuard t = o.PushTransform(Affine2D::Offset({0.25f, 0}));
         Label({Constraints::Exact({80, 30}), {1, 1}, {}, {}, {}, &o}, "Пуск", 14);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpList a, b;
    c.a(a);
    c.b(b);
    PaintItems x, y;
    x.Build(a);
    y.Build(b);
    // Equal counts are required before comparing items index by index.
    ASSERT_EQ(x.Items().size(), y.Items().size());
    bool same = true;
    // There is one entry per clip of y, all -1, as SameClip needs.
    std::vector<int> verified(y.Clips().size(), -1);
    // Once a pair differs, same stays false and the remaining pairs are skipped.
    for (size_t i = 0; i < x.Items().size(); ++i) same = same && SameItem(x, i, y, i, verified);
    EXPECT_EQ(same, c.same);
  }
}

TEST(PaintItems, InvisibleItemsAreLeftOut) {
  OpList ops;
  // An alpha of 0 makes this paint invisible, so it is left out.
  ops.SetColor({0x10, 0x20, 0x30, 0});
  ops.Paint();
  auto run = std::make_shared<GlyphRun>();  // no face: draws nothing
  ops.AddText(run);
  ops.SetColor(Rgb(0x102030));
  ops.Paint();
  PaintItems items;
  items.Build(ops);
  // Only the opaque paint remains.
  ASSERT_EQ(items.Items().size(), 1u);
  EXPECT_EQ(items.Items()[0].Color, Rgb(0x102030));
}

// The list keeps what it refers to: its items still compare after the ops
// that made them are gone.
TEST(PaintItems, OutlivesItsOps) {
  PaintItems kept, now;
  // Each pass's OpList and path are destroyed at the end of the pass, so kept is compared after
  // its ops are gone.
  for (PaintItems* items : {&kept, &now}) {
    OpList ops;
    Path p;
    p.MoveTo({0, 0});
    p.LineTo({10, 5});
    p.LineTo({0, 10});
    StackGuard clip = ops.PushClipPath(std::move(p));
    // The context is built directly, without Context, so the clip path pushed before stays in
    // force.
    Label(LayoutContext{Constraints::Exact({80, 30}), {1, 1}, {}, {}, {}, &ops}, "Пуск", 14);
    items->Build(ops);
  }
  ASSERT_EQ(kept.Items().size(), now.Items().size());
  std::vector<int> verified(now.Clips().size(), -1);
  // The same verified vector serves every item, so the shared clip chain is walked only once.
  for (size_t i = 0; i < kept.Items().size(); ++i) EXPECT_TRUE(SameItem(kept, i, now, i, verified));
}

}  // namespace
}  // namespace kd::ui
