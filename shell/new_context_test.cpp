/*
 * Checks NewContext on a 760 by 520 frame: insets in dp shrink both constraints by their pixels,
 * one offset is recorded only when some inset is set, and ops left from a previous frame are
 * dropped.
 */
#include "shell/new_context.h"

#include <gtest/gtest.h>

namespace kd::shell {
namespace {

TEST(NewContextTest, InsetsShrinkTheConstraintsAndOffsetTheList) {
  struct Case {
    const char* name;
    float pxPerDp;
    // Insets are listed top, bottom, left, right, so {0, 4, 0, 6} takes 6 px of width and 4 of
    // height.
    Insets insets;
    std::optional<ui::Point> offset;  // the transform recorded, if any
    ui::ImagePoint want;
  } cases[] = {
      {"no insets", 1.5f, {}, std::nullopt, {760, 520}},
      {"top 10 dp at 1.5", 1.5f, {10, 0, 0, 0}, ui::Point{0, 15}, {760, 505}},
      {"left 2.5 dp at 0", 0, {0, 0, 2.5f, 0}, ui::Point{3, 0}, {757, 520}},
      {"right and bottom", 1, {0, 4, 0, 6}, ui::Point{0, 0}, {754, 516}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::OpList list;
    list.Paint();  // left over from the last frame
    FrameEvent e;
    e.Size = {760, 520};
    e.metric = {c.pxPerDp, c.pxPerDp};
    e.insets = c.insets;
    e.Now = std::chrono::steady_clock::time_point(std::chrono::seconds(5));
    ui::LayoutContext ctx = NewContext(list, e);
    EXPECT_EQ(ctx.Constraints.Min, c.want);
    EXPECT_EQ(ctx.Constraints.Max, c.want);
    EXPECT_EQ(ctx.Now, e.Now);
    EXPECT_EQ(ctx.Metric.PxPerDp, c.pxPerDp);
    EXPECT_EQ(ctx.Ops, &list);
    // Set right and bottom insets alone still record an offset, here of zero.
    if (!c.offset) {
      EXPECT_TRUE(list.Ops().empty());
    } else {
      ASSERT_EQ(list.Ops().size(), 1u);
      const auto* t = std::get_if<ui::ops::AddTransform>(&list.Ops()[0]);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Transform, ui::Affine2D::Offset(*c.offset));
    }
  }
}

}  // namespace
}  // namespace kd::shell
