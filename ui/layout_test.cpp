// layout_test.cpp - sizes and positions of the layout helpers.
#include <gtest/gtest.h>

#include "ui/flex.h"
#include "ui/op_walk.h"
#include "ui/stack.h"

namespace kd::ui {
namespace {

// Records where each rigid box ends up, by reading the offsets of its paint.
class Origins : public OpVisitor {
 public:
  std::vector<Point> points;
  void PushClip(const ops::ClipShape& shape, const Affine2D& t) override {
    // Only rectangle clips count; transforming the rectangle's top-left corner gives the box's
    // origin in list coordinates.
    if (auto* r = std::get_if<ops::ClipRectangle>(&shape))
      points.push_back(t.Transform(r->Bounds.Min));
  }
  void PopClip() override {}
};

// A box of a fixed size, whatever the constraints, that marks its origin.
Widget BoxOf(ImagePoint size) {
  return [size](LayoutContext ctx) {
    // The guard pops at return, so each box leaves one push and pop pair marking its origin.
    StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, size});
    return Dimensions{size, 0};
  };
}

// A box as large as its minimum constraints.
Dimensions FillMin(LayoutContext ctx) {
  StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, ctx.Constraints.Min});
  return {ctx.Constraints.Min, 0};
}

LayoutContext Context(OpList& ops, Constraints cs, float pxPerDp = 1) {
  // Clearing the list first lets every test read only the ops of its own layout; the same scale
  // serves dp and sp.
  ops.Reset();
  return {cs, {pxPerDp, pxPerDp}, {}, {}, {}, &ops};
}

TEST(Metric, DpRoundsHalfAwayFromZero) {
  // Worked cases: 1.25 × 760 = 950, 1.5 × 9 = 13.5 rounds to 14, 1.5 × 1.4 = 2.1 rounds to 2, a
  // zero scale leaves 760 as 760, and -0.5 rounds to -1.
  struct Case {
    float pxPerDp;
    double dp;
    int want;
  } cases[] = {{1, 0.5, 1},  {1, -0.5, -1}, {0, 760, 760}, {1.25, 760, 950}, {1.25, 520, 650},
               {1.5, 9, 14}, {1.5, 1.4, 2}, {1, 1.6, 2},   {1, 1.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dp << " dp at " << c.pxPerDp);
    EXPECT_EQ(Metric({c.pxPerDp, c.pxPerDp}).Dp(c.dp), c.want);
  }
}

TEST(Flex, WeightedChildrenGetExactShares) {
  OpList ops;
  LayoutContext ctx = Context(ops, {{0, 0}, {732, 30}});
  std::vector<int> widths;
  auto record = [&](LayoutContext c) {
    widths.push_back(c.Constraints.Min.X);
    EXPECT_EQ(c.Constraints.Min.X, c.Constraints.Max.X);
    return FillMin(c);
  };
  // 732 × 0.56 = 409.92 and 732 × 0.22 = 161.04 are not whole, so the test asks for shares within
  // a pixel of these that still add up to exactly 732, each given as Min = Max.
  Dimensions d =
      Flex{}.Layout(ctx, {Flexed(0.56f, record), Flexed(0.22f, record), Flexed(0.22f, record)});
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[0] + widths[1] + widths[2], 732);
  EXPECT_NEAR(widths[0], 732 * 0.56, 1);
  EXPECT_NEAR(widths[1], 732 * 0.22, 1);
  EXPECT_EQ(d.Size.X, 732);
}

// Three 10 px children in a flex at least 100 px long: 70 px to spread.
TEST(Flex, SpacingSpreadsTheSpareRoom) {
  const struct {
    Spacing spacing;
    int starts[3];
  } cases[] = {
      {Spacing::End, {0, 10, 20}},         {Spacing::Start, {70, 80, 90}},
      {Spacing::SideBySide, {35, 45, 55}}, {Spacing::Around, {11, 44, 77}},
      {Spacing::Between, {0, 45, 90}},     {Spacing::Evenly, {17, 44, 71}},
  };
  // The along and across coordinates are picked by axis below, so the one table of starts serves
  // both axes.
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "spacing " << int(c.spacing) << " axis " << int(axis));
      OpList ops;
      LayoutContext ctx = Context(ops, {{100, 100}, {200, 200}});
      const Widget box = BoxOf({10, 10});
      Dimensions d = Flex{axis, c.spacing}.Layout(ctx, {Rigid(box), Rigid(box), Rigid(box)});
      Origins o;
      WalkOps(ops, o);
      ASSERT_EQ(o.points.size(), 3u);
      for (int i = 0; i < 3; ++i) {
        const float along = axis == Axis::Horizontal ? o.points[i].X : o.points[i].Y;
        const float across = axis == Axis::Horizontal ? o.points[i].Y : o.points[i].X;
        EXPECT_EQ(along, float(c.starts[i])) << "child " << i;
        EXPECT_EQ(across, 0.f) << "child " << i;
      }
      // Thirty pixels of children in a 100 px minimum leaves the flex at its minimum on both axes.
      EXPECT_EQ(d.Size, (ImagePoint{100, 100}));
    }
  }
}

TEST(Flex, GapTakesTheSpareWidthAndChildrenCentre) {
  OpList ops;
  // A toolbar row: two buttons, a flexible gap, one button at the end.
  LayoutContext ctx = Context(ops, {{0, 34}, {740, 34}});
  // Middle alignment puts the 28 px box (34 - 28) / 2 = 3 px down the 34 px row.
  Flex row{Axis::Horizontal, Spacing::End, Alignment::Middle};
  Dimensions d = row.Layout(ctx, {Rigid(BoxOf({60, 34})), Rigid(BoxOf({8, 0})),
                                  Flexed(1,
                                         [](LayoutContext c) {
                                           return Dimensions{c.Constraints.Min, 0};
                                         }),
                                  Rigid(BoxOf({28, 28}))});
  Origins o;
  WalkOps(ops, o);
  // Three origins for four children, because the flexed child pushes no clip; the flexed child
  // takes 740 - 60 - 8 - 28 = 644 px, so the last box starts at 712.
  ASSERT_EQ(o.points.size(), 3u);
  EXPECT_EQ(o.points[0], (Point{0, 0}));
  EXPECT_EQ(o.points[2], (Point{740 - 28, 3})) << "the last child ends at the row's end";
  EXPECT_EQ(d.Size, (ImagePoint{740, 34}));
}

TEST(Stack, ExpandedChildGetsTheLargestStackedSize) {
  OpList ops;
  LayoutContext ctx = Context(ops, {{0, 0}, {760, 520}});
  // The -1 values show whether the base child ran at all.
  ImagePoint baseMin{-1, -1};
  auto base = [&](LayoutContext c) {
    baseMin = c.Constraints.Min;
    return Dimensions{c.Constraints.Min, 0};
  };
  auto overlay = [](LayoutContext c) {
    EXPECT_EQ(c.Constraints.Min, (ImagePoint{0, 0}));
    return Dimensions{c.Constraints.Max, 0};
  };
  auto nothing = [](LayoutContext) { return Dimensions{}; };
  // The overlay returns its 760 × 520 maximum, which becomes the expanded child's minimum; with
  // only the empty child stacked the minimum drops to zero.
  Stack{}.Layout(ctx, {Expanded(base), Stacked(overlay), Stacked(nothing)});
  EXPECT_EQ(baseMin, (ImagePoint{760, 520}));
  Stack{}.Layout(ctx, {Expanded(base), Stacked(nothing)});
  EXPECT_EQ(baseMin, (ImagePoint{0, 0}));
}

TEST(Inset, ShrinksConstraintsAndOffsetsTheChild) {
  OpList ops;
  // At 1.5 px per dp, 7 dp is 10.5 and rounds to 11 and 10 dp is 15, so the constraints shrink by
  // 30 × 22 and the child's origin is (15, 11).
  LayoutContext ctx = Context(ops, {{0, 48}, {760, 48}}, 1.5);
  Constraints inner;
  Dimensions d = Inset{7, 7, 10, 10}.Layout(ctx, [&](LayoutContext c) {
    inner = c.Constraints;
    return FillMin(c);
  });
  EXPECT_EQ(inner.Max, (ImagePoint{760 - 30, 48 - 22}));
  EXPECT_EQ(inner.Min, (ImagePoint{0, 48 - 22}));
  EXPECT_EQ(d.Size, (ImagePoint{30, 48}));
  Origins o;
  WalkOps(ops, o);
  ASSERT_EQ(o.points.size(), 1u);
  EXPECT_EQ(o.points[0], (Point{15, 11}));
}

TEST(Direction, CentresWithinTheMinimum) {
  OpList ops;
  // A 20 × 10 box in exactly 100 × 40 leaves 80 × 30 free, halved to an origin of (40, 15).
  LayoutContext ctx = Context(ops, Constraints::Exact({100, 40}));
  Dimensions d = Center(ctx, BoxOf({20, 10}));
  EXPECT_EQ(d.Size, (ImagePoint{100, 40}));
  Origins o;
  WalkOps(ops, o);
  ASSERT_EQ(o.points.size(), 1u);
  EXPECT_EQ(o.points[0], (Point{40, 15}));
}

TEST(Macro, RecordedOpsRunOnlyWhereCalled) {
  OpList ops;
  auto rec = ops.Record();
  { StackGuard clip = ops.PushClipRect({{0, 0}, {1, 1}}); }
  // The recorded clip sits inside a MacroBegin that the walk skips, so it plays only through the
  // call.
  CallOp call = rec.Stop();
  Origins none;
  WalkOps(ops, none);
  EXPECT_TRUE(none.points.empty());
  {
    StackGuard at = ops.PushOffset({5, 7});
    // The first call plays under the (5, 7) offset and the second, after the guard's pop, at the
    // origin.
    call.Add(ops);
  }
  call.Add(ops);
  Origins o;
  WalkOps(ops, o);
  ASSERT_EQ(o.points.size(), 2u);
  EXPECT_EQ(o.points[0], (Point{5, 7}));
  EXPECT_EQ(o.points[1], (Point{0, 0})) << "the offset ended with its pop";
}

}  // namespace
}  // namespace kd::ui
