// busiest_frame_bench.cpp - the converter's busiest screen, laid out and drawn.
//
// Toolbar, column header, 13 rows of three labels and the open menu over a
// scrim, at 96 dpi (760 x 520 px) and at 192 dpi (1520 x 1040 px); and what
// the renderer does with a frame after the first: one equal to the frame
// shown, and one whose only change is a menu entry's hover tint, at 96, 144
// and 192 dpi (the argument is the scale in percent).
#include <benchmark/benchmark.h>

#include <string>

#include "ui/busiest_test_scene.h"
#include "ui/presenter.h"
#include "ui/raster.h"
#include "ui/renderer.h"
#include "ui/router.h"

namespace kd::ui {
namespace {

LayoutContext Context(OpList& ops, ImagePoint size, float pxPerDp) {
  ops.Reset();
  return {Constraints::Exact(size), {pxPerDp, pxPerDp}, {}, {}, {}, &ops};
}

void BM_RasteriseBusiestFrame(benchmark::State& state) {
  const float scale = float(state.range(0));
  const ImagePoint size{int(760 * scale), int(520 * scale)};
  BusiestScreen screen;
  OpList ops;
  screen.Layout(Context(ops, size, scale));
  Rasterizer raster;
  Image img;
  for (auto _ : state) {
    raster.Render(ops, size, Rgb(0xFFFFFF), img);
    benchmark::DoNotOptimize(img.Pixels.data());
  }
  state.SetLabel(std::to_string(size.X) + "x" + std::to_string(size.Y));
}
BENCHMARK(BM_RasteriseBusiestFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LayOutAndRasteriseBusiestFrame(benchmark::State& state) {
  const float scale = float(state.range(0));
  const ImagePoint size{int(760 * scale), int(520 * scale)};
  BusiestScreen screen;
  OpList ops;
  Rasterizer raster;
  Image img;
  for (auto _ : state) {
    screen.Layout(Context(ops, size, scale));
    raster.Render(ops, size, Rgb(0xFFFFFF), img);
    benchmark::DoNotOptimize(img.Pixels.data());
  }
  state.SetLabel(std::to_string(size.X) + "x" + std::to_string(size.Y));
}
BENCHMARK(BM_LayOutAndRasteriseBusiestFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A target that takes every frame at no cost: what remains is the renderer's.
class NullPresenter : public Presenter {
 public:
  base::Error Present(const Image&, ImageRect, const RenderTarget&) override { return {}; }
  void Release() override {}
};

// Two frames of the busiest screen, laid out once each: `hovered` differs
// from `plain` by the tint of the menu entry under the pointer.
struct TwoFrames {
  BusiestScreen screen;
  Router router;
  OpList plain, hovered;
  ImagePoint size;

  explicit TwoFrames(float scale) : size{int(760 * scale), int(520 * scale)} {
    LayoutContext ctx = Context(plain, size, scale);
    ctx.Source = router.Source();
    screen.Layout(ctx);
    router.Frame(plain);
    PointerEvent move;
    move.Kind = PointerKind::Move;
    move.Position = {600 * scale, 160 * scale};
    router.Queue(move);
    ctx = Context(hovered, size, scale);
    ctx.Source = router.Source();
    screen.Layout(ctx);
  }
};

void BM_RenderUnchangedFrame(benchmark::State& state) {
  TwoFrames f(float(state.range(0)) / 100);
  std::unique_ptr<Renderer> r = NewCpuRenderer(std::make_unique<NullPresenter>());
  r->Clear(Rgb(0xFFFFFF));
  (void)r->Frame(f.plain, OpenGLESRenderTarget{}, f.size);
  for (auto _ : state) {
    (void)r->Frame(f.plain, OpenGLESRenderTarget{}, f.size);
    if (r->LastFrame().Changed) state.SkipWithError("an equal frame was presented");
  }
  state.SetLabel(std::to_string(f.size.X) + "x" + std::to_string(f.size.Y));
}
BENCHMARK(BM_RenderUnchangedFrame)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RenderHoverChangeFrame(benchmark::State& state) {
  TwoFrames f(float(state.range(0)) / 100);
  std::unique_ptr<Renderer> r = NewCpuRenderer(std::make_unique<NullPresenter>());
  r->Clear(Rgb(0xFFFFFF));
  (void)r->Frame(f.plain, OpenGLESRenderTarget{}, f.size);
  bool hover = false;
  int64_t drawn = 0;
  for (auto _ : state) {
    hover = !hover;
    (void)r->Frame(hover ? f.hovered : f.plain, OpenGLESRenderTarget{}, f.size);
    const ImageRect d = r->LastFrame().Drawn;
    drawn += int64_t(d.Dx()) * d.Dy();
  }
  state.SetLabel(std::to_string(f.size.X) + "x" + std::to_string(f.size.Y) + ", " +
                 std::to_string(drawn / std::max<int64_t>(1, state.iterations())) +
                 " px drawn each");
}
BENCHMARK(BM_RenderHoverChangeFrame)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kd::ui

BENCHMARK_MAIN();
