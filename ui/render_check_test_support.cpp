// render_check_test_support.cpp - incremental frames against full renders.
#include "ui/render_check_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/raster.h"

namespace kd::ui {

namespace {

// Like a GPU target, this keeps only the pixels handed to it across calls, so what partial uploads
// leave behind can be compared.
class ImagePresenter : public Presenter {
 public:
  explicit ImagePresenter(std::shared_ptr<ImageTarget> target) : target_(std::move(target)) {}

  base::Error Present(const Image& frame, ImageRect damage, const RenderTarget&) override {
    ImageTarget& t = *target_;
    // exchange clears the flag, so only one call fails, and it counts and copies nothing.
    if (std::exchange(t.FailNext, false)) return base::Error::Fail("present failed");
    ++t.Presents;
    t.LastDamage = damage;
    Image& px = t.Pixels;
    if (px.Width != frame.Width || px.Height != frame.Height) {
      // A new size holds nothing of the old frame: what was not damaged
      // shows as garbage, so that a frame relying on it fails the check.
      px.Width = frame.Width;
      px.Height = frame.Height;
      px.Pixels.assign(frame.Pixels.size(), 0xA5);
    }
    // Clipping first means damage reaching past the frame copies only the part inside it, and
    // empty damage copies no rows.
    damage = damage.Intersect({{0, 0}, {frame.Width, frame.Height}});
    for (int y = damage.Min.Y; y < damage.Max.Y; ++y) {
      // Target and frame have equal width here, so one offset indexes both.
      const size_t at = (size_t(y) * frame.Width + damage.Min.X) * 4;
      std::memcpy(&px.Pixels[at], &frame.Pixels[at], size_t(damage.Dx()) * 4);
    }
    return {};
  }
  void Release() override {}

 private:
  std::shared_ptr<ImageTarget> target_;
};

}  // namespace

std::unique_ptr<Presenter> NewImagePresenter(std::shared_ptr<ImageTarget> target) {
  return std::make_unique<ImagePresenter>(std::move(target));
}

RenderCheck::RenderCheck(Color clear)
    : clear_(clear), renderer_(NewCpuRenderer(NewImagePresenter(target_))) {
  renderer_->Clear(clear);
}

void RenderCheck::SetClear(Color clear) {
  clear_ = clear;
  renderer_->Clear(clear);
}

FrameStats RenderCheck::Frame(const OpList& ops, ImagePoint size, const std::string& what,
                              const RenderTarget& target) {
  SCOPED_TRACE(what);
  // A failed frame still goes on to the comparison below, so a mismatch is reported alongside the
  // error.
  EXPECT_TRUE(renderer_->Frame(ops, target, size).ok());
  const FrameStats stats = renderer_->LastFrame();
  // A frame without pixels has nothing to present.
  if (size.X <= 0 || size.Y <= 0) {
    EXPECT_FALSE(stats.Changed);
    return stats;
  }
  Image full;
  // A new Rasterizer draws from scratch with the same clear colour, giving the reference the
  // incremental result must match.
  Rasterizer().Render(ops, size, clear_, full);
  const std::string diff = FirstDifference(target_->Pixels, full);
  EXPECT_TRUE(diff.empty()) << "the target differs from a full render: " << diff << "; drawn "
                            << stats.Drawn.Min.X << "," << stats.Drawn.Min.Y << " "
                            << stats.Drawn.Dx() << "x" << stats.Drawn.Dy();
  return stats;
}

std::string FirstDifference(const Image& a, const Image& b) {
  // Sizes are checked first because the pixel scan below assumes both images share one size.
  if (a.Width != b.Width || a.Height != b.Height) {
    return "size " + std::to_string(a.Width) + "x" + std::to_string(a.Height) + " against " +
           std::to_string(b.Width) + "x" + std::to_string(b.Height);
  }
  // The scan is row-major, so the reported pixel is the topmost and then the leftmost difference.
  for (int y = 0; y < a.Height; ++y) {
    for (int x = 0; x < a.Width; ++x) {
      const Color p = a.At(x, y), q = b.At(x, y);
      if (p == q) continue;
      auto text = [](Color c) {
        return std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + "," +
               std::to_string(c.A);
      };
      return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + text(p) +
             " against " + text(q);
    }
  }
  return {};
}

}  // namespace kd::ui
