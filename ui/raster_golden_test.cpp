// raster_golden_test.cpp - rendered scenes against stored images.
//
// Each scene is rasterised and compared pixel by pixel with
// testdata/<name>.png, allowing a small difference per channel. Run with
// KD_UPDATE_GOLDENS=1 to write the images anew, then look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "ui/button.h"
#include "ui/decorations.h"
#include "ui/golden_test_support.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/raster.h"
#include "ui/router.h"
#include "ui/scrollbar.h"
#include "ui/theme.h"

namespace kd::ui {
namespace {

// Compares with the stored image, or stores it when asked to.
void ExpectGolden(const std::string& name, const Image& img) {
  ui::ExpectGolden(KD_UI_TESTDATA, name, img);
}

// Holds the ops one scene records. Context resets them, so each layout starts from an empty list
// and Render draws only what was recorded since then.
struct Frame {
  OpList ops;
  LayoutContext Context(ImagePoint size, float pxPerDp, Source source = {}) {
    ops.Reset();
    // The layout is held to exactly `size`, with the same pixels per dp on both axes. The
    // context's Ops points into this Frame, so the Frame must outlive the context.
    return {Constraints::Exact(size), {pxPerDp, pxPerDp}, {}, {}, source, &ops};
  }
  Image Render(ImagePoint size) {
    Image img;
    // A new Rasterizer for each image means no glyph cache carries over between renders. The
    // opaque white clear lets translucent whole-coverage paints take the per-colour table path.
    Rasterizer().Render(ops, size, Rgb(0xFFFFFF), img);
    return img;
  }
};

// Paint fills the top clip, so this covers whatever clip the caller has pushed, or the whole frame
// when none is pushed.
void Fill(LayoutContext& ctx, Color c) {
  ctx.Ops->SetColor(c);
  ctx.Ops->Paint();
}

void FillRoundRect(LayoutContext& ctx, int w, int h, float r, Color c) {
  // The guard keeps the clip only until the function returns, so it is popped right after the
  // fill.
  StackGuard clip = ctx.Ops->PushClipRoundRect({{0, 0}, {float(w), float(h)}}, r);
  Fill(ctx, c);
}

// Each pair becomes its own MoveTo/LineTo subpath, so the segments are stroked separately and
// never joined at a corner.
void StrokeSegments(LayoutContext& ctx, std::initializer_list<std::pair<Point, Point>> segs,
                    float width, Color c) {
  Path p;
  for (auto [a, b] : segs) {
    p.MoveTo(a);
    p.LineTo(b);
  }
  StackGuard clip = ctx.Ops->PushClipStroke(std::move(p), width);
  Fill(ctx, c);
}

// The converter's diagonal cross: inset 1.5 dp, stroke 1.6 dp.
void DrawCross(LayoutContext& ctx, int w, int h, Color c) {
  const float s = float(ctx.Dp(1.6)), i = float(ctx.Dp(1.5));
  // The two diagonals cross at the centre of the w×h box, each inset by i from both of its ends.
  StrokeSegments(ctx, {{{i, i}, {w - i, h - i}}, {{w - i, i}, {i, h - i}}}, s, c);
}

// The converter's window-button glyphs: stroke 1.4 dp, inset 9 dp.
void DrawWinIcon(LayoutContext& ctx, WindowGlyph glyph, int w, int h, Color c) {
  const float t = float(ctx.Dp(1.4)), i = float(ctx.Dp(9));
  // The glyph box is inset by i on all sides, so at 28 dp it leaves a 10 dp square for the glyph.
  DrawWindowGlyph(ctx, glyph, {{i, i}, {w - i, h - i}}, t, c);
}

Theme TestTheme() {
  // Static, so one Shaper built from the built-in collection serves every test in the process.
  static std::shared_ptr<Shaper> shaper = std::make_shared<Shaper>(BuiltinCollection());
  Theme th = NewTheme(shaper);
  // The foreground is pinned here, so text draws in 0x1F2937 whatever NewTheme would choose.
  th.Palette.Fg = Rgb(0x1F2937);
  return th;
}

TEST(RasterGolden, Shapes) {
  Frame f;
  LayoutContext ctx = f.Context({64, 32}, 1);
  FillRoundRect(ctx, 40, 24, 8, Rgb(0xD32F2F));
  {
    // The offset places the translucent 24×24 circle at x 30..54, y 6..30. It overlaps the red
    // rectangle's strip x 30..40, y 6..24, so blending across an edge shows.
    StackGuard at = ctx.Ops->PushOffset({30, 6});
    FillRoundRect(ctx, 24, 24, 12, {0x19, 0x76, 0xD2, 128});
  }
  ExpectGolden("shapes", f.Render({64, 32}));
}

TEST(RasterGolden, CrossAt96Dpi) {
  Frame f;
  LayoutContext ctx = f.Context({8, 8}, 1);
  DrawCross(ctx, 8, 8, Rgb(0xD32F2F));
  Image img = f.Render({8, 8});
  ExpectGolden("cross_96dpi", img);
  // The strokes run corner to corner between (2,2) and (6,6): the centre is
  // covered, the outer ring outside the inset stays almost white.
  EXPECT_LT(img.At(4, 4).G, 100);
  // (0,4) and (4,0) are border midpoints, away from both diagonals.
  EXPECT_GT(img.At(0, 4).G, 250);
  EXPECT_GT(img.At(4, 0).G, 250);
}

TEST(RasterGolden, WindowGlyphs) {
  struct Case {
    const char* name;
    float pxPerDp;
  } cases[] = {{"winbuttons_96dpi", 1}, {"winbuttons_144dpi", 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    // s is 28 dp in pixels: 28 at 1 px per dp, 42 at 1.5. The frame holds two s-square buttons
    // side by side.
    const int s = Metric{c.pxPerDp, c.pxPerDp}.Dp(28);
    LayoutContext ctx = f.Context({2 * s, s}, c.pxPerDp);
    Fill(ctx, Rgb(0x1E3A5F));
    DrawWinIcon(ctx, WindowGlyph::Minimize, s, s, Rgb(0xFFFFFF));
    {
      StackGuard at = ctx.Ops->PushOffset({s, 0});
      // The radius is in the same pixel units as s, so it stays 5 at both scales.
      FillRoundRect(ctx, s, s, 5, Rgb(0xDC2626));
      DrawWinIcon(ctx, WindowGlyph::Close, s, s, Rgb(0xFFFFFF));
    }
    ExpectGolden(c.name, f.Render({2 * s, s}));
  }
}

TEST(RasterGolden, LabelsCutWithEllipsis) {
  Theme th = TestTheme();
  Frame f;
  const ImagePoint size{150, 48};
  LayoutContext ctx = f.Context(size, 1);
  // A maximum width of 140 with the 5 px offset leaves 5 px of the 150 px frame on each side. The
  // check in draw asserts that no label exceeds it.
  ctx.Constraints = {{0, 0}, {140, 24}};
  auto draw = [&](const char* text, int y, FontWeight weight) {
    StackGuard at = ctx.Ops->PushOffset({5, y});
    LabelStyle l = MakeLabel(th, 13.5, text);
    l.MaxLines = 1;
    l.Font.Weight = weight;
    Dimensions d = l.Layout(ctx);
    EXPECT_LE(d.Size.X, 140);
  };
  // Cyrillic text with guillemets and an em dash exercises non-ASCII shaping and cutting.
  draw("Очень длинное имя файла «ёлка» — запись.h264", 2, FontWeight::Normal);
  draw("A rather long recording name.avi", 24, FontWeight::Bold);
  ExpectGolden("labels_cut", f.Render(size));
}

TEST(RasterGolden, ListWithAndWithoutIndicator) {
  Theme th = TestTheme();
  struct Case {
    const char* name;
    int rows;
  } cases[] = {{"list_fits", 5}, {"list_scrolls", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    List list;
    const ImagePoint size{80, 100};
    LayoutContext ctx = f.Context(size, 1);
    MakeList(th, list).Layout(ctx, c.rows, [&](LayoutContext rc, int i) {
      // The row spans the width offered to it. The clip keeps the fill inside the row.
      const ImagePoint row{rc.Constraints.Max.X, 20};
      StackGuard clip = rc.Ops->PushClipRect({{0, 0}, row});
      Fill(rc, i % 2 ? Rgb(0xE5E7EB) : Rgb(0xF9FAFB));
      return Dimensions{row, 0};
    });
    ExpectGolden(c.name, f.Render(size));
  }
}

TEST(RasterGolden, ButtonHoverTint) {
  Theme th = TestTheme();
  Router router;
  Clickable click;
  Frame f;
  const ImagePoint size{100, 40};
  auto layout = [&](Source src) {
    LayoutContext ctx = f.Context(size, 1, src);
    // The minimum height of 34 holds the button at least that tall, whatever its text needs.
    ctx.Constraints = {{0, 34}, size};
    ButtonStyle b = MakeButton(th, click, "Пуск");
    b.Background = Rgb(0x2563EB);
    b.Color = Rgb(0xFFFFFF);
    b.CornerRadius = 6;
    b.TextSize = 14;
    b.Inset = {6, 6, 16, 16};
    b.Layout(ctx);
  };
  layout(router.Source());
  Image plain = f.Render(size);
  // The router receives the plain frame's ops before the move is queued, so the second layout can
  // report the hover.
  router.Frame(f.ops);
  PointerEvent move;
  move.Kind = PointerKind::Move;
  move.Position = {10, 10};
  router.Queue(move);
  layout(router.Source());
  ASSERT_TRUE(click.Hovered());
  Image hovered = f.Render(size);
  ExpectGolden("button_plain", plain);
  ExpectGolden("button_hovered", hovered);
  // (5,17) lies in the 16 px left inset, on the background, so the hover tint must change it.
  EXPECT_NE(plain.At(5, 17), hovered.At(5, 17));
}

}  // namespace
}  // namespace kd::ui
