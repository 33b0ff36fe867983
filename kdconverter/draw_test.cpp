// draw_test.cpp - the painting primitives, rasterised.
#include <gtest/gtest.h>

#include "kdconverter/draw.h"
#include "ui/raster.h"

namespace kd::app {
namespace {

ui::Image render(const ui::OpList& ops, ui::ImagePoint size) {
  ui::Image img;
  // The target starts white, so any pixel no op touches reads as white.
  ui::Rasterizer().Render(ops, size, ui::Rgb(0xFFFFFF), img);
  return img;
}

ui::LayoutContext context(ui::OpList& ops) {
  ops.Reset();
  // Reset empties the shared list, so each case inspects only the ops it added itself.
  return {ui::Constraints::Exact({8, 8}), {1, 1}, {}, {}, {}, &ops};
}

TEST(Draw, EmptyBoxesDrawNothing) {
  struct box {
    int w, h;
  };
  // A zero and a negative side on each axis, plus both zero; each must take the early return
  // before a clip is pushed.
  const box boxes[] = {{0, 5}, {5, 0}, {-3, 5}, {5, -1}, {0, 0}};
  ui::OpList ops;
  for (const box& b : boxes) {
    SCOPED_TRACE(std::to_string(b.w) + "x" + std::to_string(b.h));
    ui::LayoutContext ctx = context(ops);
    drawRect(ctx, ui::Rgb(0xFF0000), b.w, b.h);
    fillRoundRect(ctx, b.w, b.h, 2, ui::Rgb(0xFF0000));
    EXPECT_TRUE(ops.Ops().empty());
  }
}

TEST(Draw, PrimitivesLeaveTheClipAsFound) {
  ui::OpList ops;
  ui::LayoutContext ctx = context(ops);
  // If any of these three left its clip pushed, the blue fill below would be confined and some
  // pixel would stay green or white.
  drawRect(ctx, ui::Rgb(0x00FF00), 4, 4);
  fillRoundRect(ctx, 8, 8, 4, ui::Rgb(0x00FF00));
  drawCross(ctx, ui::Rgb(0x00FF00), 8, 8);
  // Unclipped after them: this fill covers the whole target.
  fill(ctx, ui::Rgb(0x0000FF));
  const ui::Image img = render(ops, {8, 8});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(img.At(x, y), ui::Rgb(0x0000FF)) << x << "," << y;
}

TEST(Draw, CrossAt96DpiRunsTwoPixelsInside) {
  ui::OpList ops;
  ui::LayoutContext ctx = context(ops);
  drawCross(ctx, ui::Rgb(0x000000), 8, 8);
  const ui::Image img = render(ops, {8, 8});
  // On the white background, red below half intensity means black was painted there.
  auto dark = [&](int x, int y) { return img.At(x, y).R < 128; };
  // The diagonals' inner pixels are covered; the corners outside the
  // 2-pixel inset and the edge midpoints are not.
  for (int k = 2; k < 6; ++k) {
    // For k = 2..5, (k, k) walks the main diagonal and (7 - k, k) the other one.
    EXPECT_TRUE(dark(k, k)) << k;
    EXPECT_TRUE(dark(7 - k, k)) << k;
  }
  EXPECT_FALSE(dark(0, 0));
  EXPECT_FALSE(dark(7, 7));
  EXPECT_FALSE(dark(7, 0));
  // Edge midpoints lie between the ends of the two diagonals, off both strokes.
  EXPECT_FALSE(dark(0, 4));
  EXPECT_FALSE(dark(4, 0));
}

}  // namespace
}  // namespace kd::app
