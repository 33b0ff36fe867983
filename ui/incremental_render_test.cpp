// incremental_render_test.cpp - frames drawn only where they changed.
//
// The renderer redraws the part of a frame whose items changed and presents
// the part whose pixels did. Every frame of each story below must leave the
// target byte for byte as a full render of that frame would: hover, presses,
// text, moving clips, scrolling, rows coming and going, sizes, rotated text,
// masks cut by the redrawn region, translucent targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "ui/busiest_test_scene.h"
#include "ui/decorations.h"
#include "ui/presenter_test_scene.h"
#include "ui/raster.h"
#include "ui/render_check_test_support.h"
#include "ui/router.h"

namespace kd::ui {
namespace {

using namespace std::chrono_literals;

// The shaper is built once and shared by every theme the tests make.
Theme TestTheme() {
  static std::shared_ptr<Shaper> shaper = std::make_shared<Shaper>(BuiltinCollection());
  return NewTheme(shaper);
}

// Lays out frames with a router, as the window does, and checks each.
struct Story {
  // Built with the story's clear colour; Show passes every frame to it.
  RenderCheck check;
  Router router;
  OpList ops;
  // The frame time handed to layout; stories move it forward by hand to step animations.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  // Numbers the frames in failure messages.
  int frames = 0;

  explicit Story(Color clear = Rgb(0xFFFFFF)) : check(clear) {}

  LayoutContext Context(ImagePoint size, float pxPerDp = 1) {
    // Each frame starts from an empty op list, so the ops hold only the frame being laid out.
    ops.Reset();
    // Exact constraints of the target size, with the same scale on both axes.
    return {Constraints::Exact(size), {pxPerDp, pxPerDp}, now, {}, router.Source(), &ops};
  }
  // Checks the frame just laid out and hands it to the router.
  FrameStats Show(ImagePoint size, const std::string& what) {
    // The label joins a running frame number with the story's description.
    FrameStats s = check.Frame(ops, size, "frame " + std::to_string(frames++) + ": " + what);
    router.Frame(ops);
    return s;
  }
  void Pointer(PointerKind kind, Point at) {
    PointerEvent e;
    e.Kind = kind;
    e.Position = at;
    // Only a press carries the primary button; moves and releases carry none.
    if (kind == PointerKind::Press) e.Buttons = ButtonPrimary;
    router.Queue(e);
  }
};

void Fill(LayoutContext& ctx, ImageRect r, Color c) {
  // The clip lasts until the guard leaves scope, so Paint fills just r.
  StackGuard clip = ctx.Ops->PushClipRect(r);
  ctx.Ops->SetColor(c);
  ctx.Ops->Paint();
}

Dimensions Text(LayoutContext ctx, const Theme& th, const std::string& text, float size,
                TextAlignment align = TextAlignment::Start) {
  LabelStyle l = MakeLabel(th, size, text);
  l.Alignment = align;
  l.MaxLines = 1;
  return l.Layout(ctx);
}

void BusiestScreenPointer(Story& s, float scale) {
  BusiestScreen screen;
  // The 760 x 520 dp screen in pixels, e.g. 1140 x 780 at scale 1.5.
  const ImagePoint size{int(760 * scale), int(520 * scale)};
  // Starts and ends off the window, and repeats one point so that an unchanged frame is checked
  // too.
  const Point at[] = {{-10, -10}, {600, 160}, {600, 160}, {600, 200}, {600, 203},
                      {300, 300}, {560, 90},  {700, 480}, {-10, -10}};
  for (Point p : at) {
    // Points are in dp and are scaled to pixels like the size.
    s.Pointer(PointerKind::Move, p * scale);
    screen.Layout(s.Context(size, scale));
    s.Show(size, "pointer at " + std::to_string(p.X) + "," + std::to_string(p.Y));
  }
}

void ButtonHoverAndPress(Story& s) {
  Theme th = TestTheme();
  Clickable click;
  const ImagePoint size{160, 60};
  auto frame = [&](const std::string& what) {
    LayoutContext ctx = s.Context(size, 1.5f);
    Fill(ctx, {{0, 0}, size}, Rgb(0xF3F4F6));
    // Every frame repeats the same offset and theme; only pointer state and time differ.
    StackGuard at = ctx.Ops->PushOffset({13, 7});
    ctx.Constraints = {{0, 0}, size};
    ButtonStyle b = MakeButton(th, click, "Пуск");
    b.CornerRadius = 6;
    b.Layout(ctx);
    s.Show(size, what);
  };
  frame("plain");
  s.Pointer(PointerKind::Move, {30, 20});
  frame("hovered");
  s.Pointer(PointerKind::Press, {31, 21});
  frame("pressed");
  // Time moves 60 ms per frame while the button is held, so each frame can show a different ripple
  // step.
  for (int i = 0; i < 4; ++i) {
    s.now += 60ms;
    frame("ripple " + std::to_string(i));
  }
  s.Pointer(PointerKind::Release, {31, 21});
  // After the release a 400 ms wait, then the pointer leaves the button for (150, 55).
  s.now += 400ms;
  frame("released");
  s.Pointer(PointerKind::Move, {150, 55});
  frame("left");
}

void LabelTextChanges(Story& s) {
  Theme th = TestTheme();
  const ImagePoint size{220, 70};
  // A repeated entry gives an unchanged frame; the list also covers a long text and an empty one.
  const char* texts[] = {"Готово",
                         "12 %",
                         "12 %",
                         "100 %",
                         "Ошибка: файл не найден",
                         "Очень длинное имя файла, которое не помещается",
                         ""};
  for (const char* t : texts) {
    LayoutContext ctx = s.Context(size);
    Fill(ctx, {{0, 0}, {220, 35}}, Rgb(0xF9FAFB));
    // 200 px wide boxes, so end and middle alignment move the text as its length changes.
    ctx.Constraints = {{200, 0}, {200, 30}};
    {
      StackGuard at = ctx.Ops->PushOffset({10, 4});
      Text(ctx, th, t, 13.5, TextAlignment::End);
    }
    StackGuard at = ctx.Ops->PushOffset({10, 38});
    Text(ctx, th, t, 15, TextAlignment::Middle);
    s.Show(size, t);
  }
}

void ClipMoving(Story& s) {
  Theme th = TestTheme();
  const ImagePoint size{120, 90};
  // Offsets include fractions, a repeat, and ones that push the clip partly off the 120 x 90
  // target.
  const Point offsets[] = {{0, 0},          {0.3f, 0},      {0.3f, 0.6f},   {7.25f, 3.5f},
                           {-20.5f, 10.1f}, {80.7f, 60.2f}, {80.7f, 60.2f}, {3, 3}};
  for (Point o : offsets) {
    LayoutContext ctx = s.Context(size);
    // Stripes every 10 px give the moving clip a varied background.
    for (int y = 0; y < size.Y; y += 10) {
      Fill(ctx, {{0, y}, {size.X, y + 5}}, Rgb(0xDBEAFE));
    }
    {
      StackGuard at = ctx.Ops->PushOffset({4, 40});
      Text(ctx, th, "Канал 07", 14);
    }
    StackGuard move = ctx.Ops->PushTransform(Affine2D::Offset(o));
    // A rounded clip at fractional corners, then a stroked curve clipped inside it.
    StackGuard round = ctx.Ops->PushClipRoundRect({{5.5f, 5.25f}, {55.5f, 45.75f}}, 9.5f);
    ctx.Ops->SetColor({0xE0, 0x30, 0x20, 150});
    ctx.Ops->Paint();
    Path p;
    p.MoveTo({8, 40});
    p.CubeTo({20, 0}, {40, 60}, {52, 10});
    StackGuard stroke = ctx.Ops->PushClipStroke(std::move(p), 2.5f);
    ctx.Ops->SetColor(Rgb(0x1E3A5F));
    ctx.Ops->Paint();
    s.Show(size, "offset " + std::to_string(o.X) + "," + std::to_string(o.Y));
  }
}

Dimensions Row(LayoutContext rc, const Theme& th, int i) {
  // Rows are 26 dp high and as wide as the list's maximum width.
  const ImagePoint row{rc.Constraints.Max.X, rc.Dp(26)};
  Fill(rc, {{0, 0}, row}, i % 2 ? Rgb(0xE5E7EB) : Rgb(0xF9FAFB));
  rc.Constraints = {{0, 0}, row};
  StackGuard at = rc.Ops->PushOffset({rc.Dp(6), rc.Dp(4)});
  Text(rc, th, "camera_" + std::to_string(i) + ".h264", 13);
  return {row, 0};
}

void ListScrolls(Story& s) {
  Theme th = TestTheme();
  List list;
  const ImagePoint size{150, 160};
  // Includes a zero scroll, a repeat, and scrolls far past either end of the 40 rows.
  const int scrolls[] = {0, 7, 7, 0, 26, 100, -3, -1000, 10000, 0};
  for (int d : scrolls) {
    list.ScrollBy(d);
    LayoutContext ctx = s.Context(size, 1.25f);
    MakeList(th, list).Layout(ctx, 40, [&](LayoutContext rc, int i) { return Row(rc, th, i); });
    s.Show(size, "scrolled by " + std::to_string(d));
  }
}

void RowsComeAndGo(Story& s) {
  Theme th = TestTheme();
  List list;
  const ImagePoint size{150, 130};
  // Row counts repeat, drop to zero and grow past what fits in 130 px: 9 rows of 26 px need 234.
  for (int rows : {3, 5, 5, 2, 0, 4, 9, 1}) {
    LayoutContext ctx = s.Context(size);
    MakeList(th, list).Layout(ctx, rows, [&](LayoutContext rc, int i) { return Row(rc, th, i); });
    s.Show(size, std::to_string(rows) + " rows");
  }
}

void SizeChanges(Story& s) {
  const ImagePoint sizes[] = {{200, 100}, {240, 100}, {240, 130}, {240, 130},
                              {100, 50},  {0, 0},     {64, 64}};
  for (ImagePoint size : sizes) {
    LayoutContext ctx = s.Context(size);
    Fill(ctx, {{0, 0}, {size.X / 2, size.Y}}, Rgb(0x2563EB));
    PresenterScene(*ctx.Ops);
    s.Show(size, std::to_string(size.X) + "x" + std::to_string(size.Y));
  }
}

void RotatedTextAndGlyphs(Story& s) {
  Theme th = TestTheme();
  const ImagePoint size{140, 110};
  // Frames 1 and 2 share an angle and differ only in the close glyph's colour.
  const float angles[] = {0, 0.2f, 0.2f, 0.5f, -0.3f};
  const Color colors[] = {Rgb(0x111827), Rgb(0x111827), Rgb(0xDC2626), Rgb(0x111827),
                          Rgb(0x16A34A)};
  for (int i = 0; i < 5; ++i) {
    LayoutContext ctx = s.Context(size);
    Fill(ctx, {{0, 60}, {140, 110}}, Rgb(0x1E3A5F));
    {
      const float c = std::cos(angles[i]), sn = std::sin(angles[i]);
      // c and sn build the rotation by angles[i]; the text drawn under the guard turns with it.
      StackGuard turn = ctx.Ops->PushTransform({c, -sn, 30, sn, c, 10});
      Text(ctx, th, "Повёрнуто", 16);
    }
    DrawWindowGlyph(ctx, WindowGlyph::Close, {{10.5f, 70}, {40.5f, 100}}, 2.1f, colors[i]);
    // The second glyph alternates between two kinds from frame to frame.
    DrawWindowGlyph(ctx, i % 2 ? WindowGlyph::Maximize : WindowGlyph::Restore,
                    {{60, 70.25f}, {90, 100.25f}}, 1.4f, Rgb(0xFFFFFF));
    s.Show(size, "angle " + std::to_string(angles[i]));
  }
}

// Small squares inside a path clip inside a rounded clip, each frame
// recolouring one: the region redrawn cuts the masks anywhere.
void MasksCutByTheRegion(Story& s) {
  const ImagePoint size{130, 120};
  for (int step = 0; step < 12; ++step) {
    LayoutContext ctx = s.Context(size);
    // Scaling by 1.37 puts every clip edge at fractional pixels.
    StackGuard scale = ctx.Ops->PushTransform(Affine2D::Scale({0, 0}, {1.37f, 1.37f}));
    StackGuard round = ctx.Ops->PushClipRoundRect({{3.3f, 2.7f}, {88.1f, 81.9f}}, 21.3f);
    ctx.Ops->SetColor({0x19, 0x76, 0xD2, 200});
    ctx.Ops->Paint();
    Path blob;
    blob.MoveTo({0, 40});
    blob.QuadTo({45, -25}, {90, 40});
    blob.QuadTo({45, 105}, {0, 40});
    blob.Close();
    StackGuard path = ctx.Ops->PushClipPath(std::move(blob));
    for (int k = 0; k < 12; ++k) {
      // A 4 x 3 grid: k = 5 gives x 26 and y 32.
      const int x = 6 + (k % 4) * 20, y = 10 + (k / 4) * 22;
      // Only the square at index step is opaque; between frames, the previous step's square and
      // this one change.
      const Color c = k == step ? Rgb(0xFBBF24) : Color{0xFF, 0xFF, 0xFF, 170};
      StackGuard sq = ctx.Ops->PushClipRoundRect({{x + 0.4f, y + 0.2f}, {x + 15.6f, y + 17.3f}}, 3);
      ctx.Ops->SetColor(c);
      ctx.Ops->Paint();
    }
    s.Show(size, "square " + std::to_string(step));
  }
}

void DecorationsHover(Story& s) {
  Theme th = TestTheme();
  Decorations deco;
  const ImagePoint size{400, 50};
  // Points along the bar, one repeated with a two-pixel move, and one near the bottom edge.
  const Point at[] = {{20, 10}, {395, 10}, {355, 10}, {315, 10}, {315, 12}, {200, 45}};
  for (Point p : at) {
    s.Pointer(PointerKind::Move, p);
    LayoutContext ctx = s.Context(size);
    (void)deco.Update(ctx);
    MakeDecorations(th, deco, 199, "KADMIRA Video Converter").Layout(ctx);
    s.Show(size, "pointer at " + std::to_string(p.X));
  }
}

// On a transparent target every blend takes the general path.
void ScrimOnTransparentTarget(Story& s) {
  const ImagePoint size{90, 70};
  for (int step = 0; step < 5; ++step) {
    LayoutContext ctx = s.Context(size);
    Fill(ctx, {{10, 10}, {50, 40}}, {0x20, 0x40, 0x80, 128});
    // Odd steps cover the whole target with a translucent black paint.
    if (step % 2 == 1) {
      ctx.Ops->SetColor({0, 0, 0, 48});
      ctx.Ops->Paint();
    }
    // The scene moves 3 px to the right per step.
    StackGuard at = ctx.Ops->PushOffset({step * 3, 0});
    PresenterScene(*ctx.Ops);
    s.Show(size, "step " + std::to_string(step));
  }
}

// Each case starts a fresh story with its own clear colour, so no renderer state passes between
// cases.
TEST(IncrementalRender, EveryFrameEqualsAFullRender) {
  struct Case {
    const char* name;
    std::function<void(Story&)> run;
    Color clear = Rgb(0xFFFFFF);
  } cases[] = {
      {"busiest screen at 96 dpi", [](Story& s) { BusiestScreenPointer(s, 1); }},
      {"busiest screen at 144 dpi", [](Story& s) { BusiestScreenPointer(s, 1.5f); }},
      {"button hover and press", ButtonHoverAndPress},
      {"label text changes", LabelTextChanges},
      {"a clip moving", ClipMoving},
      {"a list scrolling", ListScrolls},
      {"rows added and removed", RowsComeAndGo},
      {"size changes", SizeChanges},
      {"rotated text and window glyphs", RotatedTextAndGlyphs},
      {"masks cut by the region", MasksCutByTheRegion},
      {"decorations hover", DecorationsHover},
      {"a scrim on a transparent target", ScrimOnTransparentTarget, Color{0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story s(c.clear);
    c.run(s);
  }
}

// Slanted edges everywhere: where float sums of coverage would round
// otherwise from another origin.
void SlantedPolygons(Story& s) {
  const ImagePoint size{300, 240};
  // Fixed seed, so every run draws the same 60 polygons.
  std::mt19937 rng(11);
  // The range runs past the 300 x 240 target, and y scaled by 0.8 spans -16..256, so edges cross
  // its borders.
  std::uniform_real_distribution<float> coord(-20, 320);
  LayoutContext ctx = s.Context(size);
  for (int i = 0; i < 60; ++i) {
    Path p;
    p.MoveTo({coord(rng), coord(rng) * 0.8f});
    for (int k = 0; k < 4; ++k) p.LineTo({coord(rng), coord(rng) * 0.8f});
    p.Close();
    StackGuard clip = ctx.Ops->PushClipPath(std::move(p));
    ctx.Ops->SetColor({uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 140});
    ctx.Ops->Paint();
  }
  s.Show(size, "polygons");
}

// The rasteriser's part of it: a region redrawn over a stale image, wherever
// it lies, comes out as in a full render, masks and all.
TEST(IncrementalRender, ARegionRedrawnAnywhereEqualsAFullRender) {
  struct Case {
    const char* name;
    std::function<void(Story&)> draw;
    ImagePoint size;
  } cases[] = {
      {"masks", [](Story& s) { MasksCutByTheRegion(s); }, {130, 120}},
      {"slanted polygons", SlantedPolygons, {300, 240}},
      {"rotated text and window glyphs", [](Story& s) { RotatedTextAndGlyphs(s); }, {140, 110}},
      {"the busiest screen", [](Story& s) { BusiestScreenPointer(s, 1.5f); }, {1140, 780}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story s;
    c.draw(s);  // leaves the story's last frame in s.ops
    Image full;
    Rasterizer raster;
    // The reference is the last frame rendered whole by the same rasteriser.
    raster.Render(s.ops, c.size, Rgb(0xFFFFFF), full);
    std::mt19937 rng(3);
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
      // A region's corner lies inside the target and each side is 1 to a third of the target's,
      // e.g. 1..43 px wide for 130 px, so it may run past the edge.
      const int x = int(rng() % unsigned(c.size.X)), y = int(rng() % unsigned(c.size.Y));
      const ImageRect region{{x, y},
                             {x + 1 + int(rng() % unsigned(c.size.X / 3)),
                              y + 1 + int(rng() % unsigned(c.size.Y / 3))}};
      // Stale pixels in the region; outside it the right ones, to be kept.
      Image img = full;
      // Stale bytes go only where the region lies on the target, since it may extend past it.
      const ImageRect in = region.Intersect({{0, 0}, c.size});
      for (int py = in.Min.Y; py < in.Max.Y; ++py) {
        auto row = img.Pixels.begin() + (size_t(py) * c.size.X + in.Min.X) * 4;
        std::fill(row, row + in.Dx() * 4, uint8_t(0x5A));
      }
      // The region is passed unclipped; pixels outside it must come back untouched.
      raster.RenderRegion(s.ops, region, Rgb(0xFFFFFF), img);
      // FirstDifference runs only when the bytes differ.
      const std::string diff = img.Pixels == full.Pixels ? "" : FirstDifference(img, full);
      EXPECT_TRUE(diff.empty()) << "region " << x << "," << y << " " << region.Dx() << "x"
                                << region.Dy() << ": " << diff;
      wrong += !diff.empty();
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(IncrementalRender, AnUnchangedFrameDrawsAndPresentsNothing) {
  Story s;
  BusiestScreen screen;
  const ImagePoint size{1140, 780};
  screen.Layout(s.Context(size, 1.5f));
  FrameStats first = s.Show(size, "first");
  // The first frame draws the whole target.
  EXPECT_EQ(first.Drawn, (ImageRect{{0, 0}, size}));
  // Laid out anew: every path and glyph run is a new object of equal content.
  screen.Layout(s.Context(size, 1.5f));
  FrameStats again = s.Show(size, "the same again");
  // Equal content counts as unchanged: nothing is drawn and there is still a single present.
  EXPECT_FALSE(again.Changed);
  EXPECT_TRUE(again.Drawn.Empty());
  EXPECT_EQ(s.check.Target().Presents, 1);
}

TEST(IncrementalRender, AHoverChangeDrawsOnlyTheEntry) {
  Story s;
  BusiestScreen screen;
  const ImagePoint size{1140, 780};
  screen.Layout(s.Context(size, 1.5f));
  s.Show(size, "first");
  // At scale 1.5, the point (600, 160) dp lies on one menu entry.
  s.Pointer(PointerKind::Move, Point{600, 160} * 1.5f);
  screen.Layout(s.Context(size, 1.5f));
  FrameStats hover = s.Show(size, "an entry hovered");
  ASSERT_TRUE(hover.Changed);
  // One menu entry: 230 dp less the borders, about 31 dp high.
  EXPECT_LE(hover.Drawn.Dx(), 230 * 1.5);
  EXPECT_LE(hover.Drawn.Dy(), 34 * 1.5);
  EXPECT_TRUE(hover.Drawn.Union(hover.Damage) == hover.Drawn) << "presented beyond the drawn";
  // The target receives exactly the damage the frame stats report.
  EXPECT_EQ(s.check.Target().LastDamage, hover.Damage);
}

TEST(IncrementalRender, ItemsThatChangeNoPixelPresentNothing) {
  Story s;
  const ImagePoint size{60, 40};
  // Two frames that differ only in the colour of the covered square.
  for (Color under : {Rgb(0xFF0000), Rgb(0x00FF00)}) {
    LayoutContext ctx = s.Context(size);
    Fill(ctx, {{10, 10}, {30, 30}}, under);
    Fill(ctx, {{5, 5}, {35, 35}}, Rgb(0x111111));  // hides it whole
    s.Show(size, "under an opaque cover");
  }
  // The stats of the second frame.
  const FrameStats hidden = s.check.Renderer().LastFrame();
  // The changed item is redrawn, but its pixels come out the same, so nothing is presented after
  // the first frame.
  EXPECT_EQ(hidden.Drawn, (ImageRect{{10, 10}, {30, 30}}));
  EXPECT_FALSE(hidden.Changed);
  EXPECT_EQ(s.check.Target().Presents, 1);
}

// Whenever the target's content is unknown the whole frame is drawn and
// presented, even one equal to the last.
TEST(IncrementalRender, AnUnknownTargetTakesTheWholeFrame) {
  struct Case {
    const char* name;
    std::function<void(RenderCheck&)> before;
    // The target for the checked frame; OpenGLESRenderTarget{7} differs from the default one.
    RenderTarget target = OpenGLESRenderTarget{};
  } cases[] = {
      {"forgotten", [](RenderCheck& c) { c.Renderer().Forget(); }},
      {"a new target", [](RenderCheck&) {}, OpenGLESRenderTarget{7}},
      {"after a failed present",
       [](RenderCheck& c) {
         OpList other;
         other.SetColor(Rgb(0x00FF00));
         other.Paint();
         // Makes the next present fail, so the frame with the other ops is not shown and the
         // target's content is no longer known.
         c.Target().FailNext = true;
         EXPECT_FALSE(c.Renderer().Frame(other, OpenGLESRenderTarget{}, {64, 48}).ok());
       }},
      {"a new clear colour", [](RenderCheck& c) { c.SetClear(Rgb(0x000000)); }},
  };
  const ImagePoint size{64, 48};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderCheck check;
    OpList ops;
    PresenterScene(ops);
    // A first frame and an unchanged second one set the baseline that before then disturbs.
    check.Frame(ops, size, "first");
    EXPECT_FALSE(check.Frame(ops, size, "the same, shown").Changed);
    c.before(check);
    const FrameStats s = check.Frame(ops, size, "the same frame", c.target);
    EXPECT_TRUE(s.Changed);
    // The whole target is drawn and damaged although the ops are unchanged.
    EXPECT_EQ(s.Drawn, (ImageRect{{0, 0}, size}));
    EXPECT_EQ(s.Damage, (ImageRect{{0, 0}, size}));
  }
}

}  // namespace
}  // namespace kd::ui
