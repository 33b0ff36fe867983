// frame_diff_test.cpp - the damage found from two frames' items.
#include "ui/frame_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/damage.h"
#include "ui/raster.h"

namespace kd::ui {
namespace {

// One box of the picture: a rectangle filled with one colour.
struct Box {
  ImageRect r;
  Color c;
};

// Each box is drawn as a clip to its rectangle, then a colour and a paint, in list order, so later
// boxes paint over earlier ones.
void Draw(OpList& ops, const std::vector<Box>& boxes) {
  for (const Box& b : boxes) {
    StackGuard clip = ops.PushClipRect(b.r);
    ops.SetColor(b.c);
    ops.Paint();
  }
}

const Color kRed = Rgb(0xDC2626), kBlue = Rgb(0x2563EB), kGrey = Rgb(0xE5E7EB);

TEST(FrameDiff, DamageIsWhatTheChangedItemsCover) {
  const ImagePoint size{100, 80};
  const Box a{{{2, 2}, {10, 10}}, kRed}, b{{{20, 2}, {30, 12}}, kRed}, c{{{2, 60}, {12, 70}}, kRed};
  // Covers the whole 100 by 80 target; left unmatched, it alone would make the damage the whole
  // target.
  const Box big{{{0, 0}, {100, 80}}, WithAlpha(kGrey, 100)};
  // want is the exact damage expected. In the insertion case, a matches at the start, big is found
  // again one item on in after, so b is damaged; then c against its recoloured copy finds no match
  // before the lists end, so c's rectangle is added too.
  struct Case {
    const char* name;
    std::vector<Box> before, after;
    ImageRect want;
  } cases[] = {
      {"equal", {a, b, c}, {a, b, c}, {}},
      {"one recoloured", {a, b, c}, {a, {b.r, kBlue}, c}, b.r},
      {"one moved", {a, b, c}, {a, {{{20, 4}, {30, 14}}, kRed}, c}, {{20, 2}, {30, 14}}},
      {"one inserted", {a, c}, {a, b, c}, b.r},
      {"one removed", {a, b, c}, {a, c}, b.r},
      {"the first and the last", {a, b, c}, {{a.r, kBlue}, b, {c.r, kBlue}}, a.r.Union(c.r)},
      // Matching after a difference resumes past the large item between.
      {"two changes around a large item",
       {a, big, b},
       {{a.r, kBlue}, big, {b.r, kBlue}},
       a.r.Union(b.r)},
      {"an insertion and a change further on",
       {a, big, c},
       {a, b, big, {c.r, kBlue}},
       b.r.Union(c.r)},
      {"partly outside the target",
       {a},
       {{{{90, 70}, {140, 90}}, kBlue}, a},
       {{90, 70}, {100, 80}}},
      {"wholly outside the target", {a}, {a, {{{120, 0}, {140, 10}}, kBlue}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OpList x, y;
    Draw(x, k.before);
    Draw(y, k.after);
    PaintItems before, after;
    before.Build(x);
    after.Build(y);
    FrameDiff diff;
    const ImageRect damage = diff.Damage(before, after, size);
    EXPECT_EQ(damage, k.want);
    // However tight, it holds every pixel that differs.
    Image p, q;
    Rasterizer().Render(x, size, Rgb(0xFFFFFF), p);
    Rasterizer().Render(y, size, Rgb(0xFFFFFF), q);
    const ImageRect changed = ChangedRect(p, q);
    // The union equals damage only when every changed pixel lies inside it.
    EXPECT_EQ(damage.Union(changed), damage);
  }
}

// A frame that differs everywhere, beyond how far the matching looks ahead
// for agreement, is damaged wherever it draws.
TEST(FrameDiff, ChangesEverywhereDamageEverything) {
  const ImagePoint size{200, 200};
  OpList x, y;
  std::vector<Box> before, after;
  // Boxes step one pixel diagonally, from {0,0}-{10,10} to {149,149}-{159,159}, each only
  // recoloured, so no item matches and the damage is their union, {0,0}-{159,159}.
  for (int i = 0; i < 150; ++i) {
    const ImageRect r{{i, i}, {i + 10, i + 10}};
    before.push_back({r, kRed});
    after.push_back({r, kBlue});
  }
  Draw(x, before);
  Draw(y, after);
  PaintItems p, q;
  p.Build(x);
  q.Build(y);
  FrameDiff diff;
  EXPECT_EQ(diff.Damage(p, q, size), (ImageRect{{0, 0}, {159, 159}}));
}

}  // namespace
}  // namespace kd::ui
