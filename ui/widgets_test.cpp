// widgets_test.cpp - sizes, clicks and actions of the ready-made widgets.
#include <gtest/gtest.h>

#include "ui/button.h"
#include "ui/decorations.h"
#include "ui/op_walk.h"
#include "ui/router.h"
#include "ui/scrollbar.h"

namespace kd::ui {
namespace {

// The shaper is a function-local static, so every test in this file shares the one shaper and
// builds it only once.
Theme TestTheme() {
  static std::shared_ptr<Shaper> shaper = std::make_shared<Shaper>(RegularCollection());
  return NewTheme(shaper);
}

// Each frame is recorded into `ops`, and `router.Frame(ops)` then registers the input areas that
// layout put there.
struct Harness {
  Router router;
  OpList ops;
  // `Context` clears the op list first, so each layout starts from an empty frame. With the
  // default pxPerDp of 1, test coordinates in dp equal pixels.
  LayoutContext Context(Constraints cs, float pxPerDp = 1) {
    ops.Reset();
    return {cs, {pxPerDp, pxPerDp}, std::chrono::steady_clock::now(), {}, router.Source(), &ops};
  }
  // A press and a release at the same point with the primary button. The widget sees them as a
  // click only after the next `router.Frame`.
  void Click(Point at) {
    PointerEvent e;
    e.Kind = PointerKind::Press;
    e.Buttons = ButtonPrimary;
    e.Position = at;
    router.Queue(e);
    e.Kind = PointerKind::Release;
    router.Queue(e);
  }
};

TEST(Decorations, MeasuredHeightAndActions) {
  Theme th = TestTheme();
  Decorations deco;
  Harness h;
  // Measured as the shell does: one pixel per dp, no width.
  LayoutContext measure = h.Context({{0, 0}, {0, 200}}, 0);
  const int height = MakeDecorations(th, deco, 0, "").Layout(measure).Size.Y;
  EXPECT_GT(height, 16);
  EXPECT_LT(height, 60);

  // `Update` runs before layout, so it reads the clicks queued since the last `router.Frame`.
  // Layout and `Frame` then register the areas that the next click hits.
  auto frame = [&] {
    LayoutContext ctx = h.Context(Constraints::Exact({400, 300}));
    WindowAction actions = deco.Update(ctx);
    MakeDecorations(th, deco, 199, "KADMIRA Video Converter").Layout(ctx);
    h.router.Frame(h.ops);
    return actions;
  };
  frame();
  EXPECT_EQ(h.router.ActionAt({20, 10}), MoveAction);
  // The buttons sit at the bar's end: close last, maximise before it.
  EXPECT_EQ(h.router.ActionAt({395, 10}), std::nullopt);
  // The test points step 40 dp left from the right edge: close at 395, maximise at 355, minimise
  // at 315.
  h.Click({395, 10});
  EXPECT_EQ(frame(), CloseAction);
  h.Click({355, 10});
  EXPECT_EQ(frame(), MaximizeAction);
  // Once maximised, the same button reports unmaximise instead.
  deco.Maximized(true);
  frame();
  h.Click({355, 10});
  EXPECT_EQ(frame(), UnmaximizeAction);
  h.Click({315, 10});
  EXPECT_EQ(frame(), MinimizeAction);
  // No click was queued since the last frame, so no action bit is set.
  EXPECT_EQ(frame(), 0u) << "each click is reported once";
}

TEST(Button, SizeIsLabelPlusInsetOrTheMinimum) {
  Theme th = TestTheme();
  Clickable click;
  Harness h;
  ButtonStyle b = MakeButton(th, click, "Add files");
  b.TextSize = 14;
  // The width check's 24 is the sum of the two 12 inset values.
  b.Inset = {6, 6, 12, 12};
  LayoutContext free = h.Context({{0, 0}, {500, 100}});
  const Dimensions natural = b.Layout(free);
  // A minimum height of 34 stretches the button to 34 while its width stays natural.
  LayoutContext row = h.Context({{0, 34}, {500, 34}});
  const Dimensions inRow = b.Layout(row);
  EXPECT_EQ(inRow.Size.X, natural.Size.X);
  EXPECT_EQ(inRow.Size.Y, 34);
  EXPECT_LT(natural.Size.Y, 34);
  EXPECT_GT(natural.Size.X, 24 + 40);
}

// Counts the indicator: a rounded clip painted in the bar's strip.
struct Indicator : OpVisitor {
  int count = 0;
  Rect bounds;
  Color color;
  bool inRound = false;
  // Only a round clip sets `inRound`. Its bounds are mapped through the transform into frame
  // coordinates.
  void PushClip(const ops::ClipShape& shape, const Affine2D& t) override {
    if (auto* r = std::get_if<ops::ClipRoundRect>(&shape)) {
      inRound = true;
      bounds = t.TransformRect(r->Bounds);
    }
  }
  void PopClip() override { inRound = false; }
  void Paint(Color c) override {
    if (inRound) {
      ++count;
      color = c;
    }
  }
};

TEST(ListStyle, BarStripAndIndicatorGeometry) {
  Theme th = TestTheme();
  th.Palette.Fg = Rgb(0x112233);
  struct Case {
    int rows;
    bool indicator;
  } cases[] = {{13, false}, {14, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows");
    Harness h;
    List list;
    int rowWidth = -1;
    LayoutContext ctx = h.Context({{0, 0}, {760, 442}});
    Dimensions d = MakeList(th, list).Layout(ctx, c.rows, [&](LayoutContext rc, int) {
      rowWidth = rc.Constraints.Max.X;
      return Dimensions{{rc.Constraints.Max.X, 34}, 0};
    });
    if (c.rows > 0) {
      // 760 minus the 10 dp strip gives 750.
      EXPECT_EQ(rowWidth, 750) << "rows leave the 10 dp strip";
    }
    Indicator ind;
    WalkOps(h.ops, ind);
    EXPECT_EQ(ind.count, c.indicator ? 1 : 0);
    if (c.indicator) {
      // The indicator sits 2 dp inside the 750–760 strip and 2 dp from the top.
      EXPECT_EQ(ind.bounds.Min.X, 752);
      EXPECT_EQ(ind.bounds.Max.X, 758);
      EXPECT_EQ(ind.bounds.Min.Y, 2);
      EXPECT_GE(ind.bounds.Max.Y - ind.bounds.Min.Y, 38);
      EXPECT_EQ(ind.color, WithAlpha(Rgb(0x112233), 150));
    }
    EXPECT_LE(d.Size.X, 760);
  }
}

// 20 rows of 20 make 400, which overflows 100, so the indicator is drawn.
TEST(ListStyle, IndicatorBrightensUnderThePointer) {
  Theme th = TestTheme();
  Harness h;
  List list;
  auto frame = [&] {
    LayoutContext ctx = h.Context({{0, 0}, {200, 100}});
    MakeList(th, list).Layout(ctx, 20, [](LayoutContext rc, int) {
      return Dimensions{{rc.Constraints.Max.X, 20}, 0};
    });
    Indicator ind;
    WalkOps(h.ops, ind);
    h.router.Frame(h.ops);
    return ind.color.A;
  };
  EXPECT_EQ(frame(), 150);
  PointerEvent move;
  move.Kind = PointerKind::Move;
  // The point (195, 10) lies in the 190–200 strip. Alpha rises from 150 to 200 on the frame after
  // the move.
  move.Position = {195, 10};
  h.router.Queue(move);
  EXPECT_EQ(frame(), 200);
}

}  // namespace
}  // namespace kd::ui
