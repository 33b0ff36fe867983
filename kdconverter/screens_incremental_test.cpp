// screens_incremental_test.cpp - the screens drawn frame after frame only
// where they changed must show what a full render of each frame shows.
//
// The pointer moves over the toolbar, the window buttons and the rows, rows
// are selected, added and removed, the menu and the about box open and
// close, the language and the theme change: at 96 and at 144 dpi.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kdconverter/screen_harness.h"
#include "ui/render_check_test_support.h"

namespace kd::app {
namespace {

ui::Point rowAt(int i) { return {300, float(48 + 30 + 34 * i + 17)}; }

TEST(ScreensIncremental, EveryFrameEqualsAFullRender) {
  // Pointer positions are given at 96 dpi, and scaled.
  using Step = std::function<void(screenHarness&, float scale)>;
  auto move = [](ui::Point at) {
    return [at](screenHarness& h, float scale) { h.move(at * scale); };
  };
  auto none = [](screenHarness&, float) {};
  struct {
    const char* name;
    Step step;
  } steps[] = {
      {"empty", none},
      {"again", none},
      {"over Start", move({20, 24})},
      {"over Add", move({152, 24})},
      {"over the bar's gap", move({400, 24})},
      {"over close", move({736, 24})},
      {"over minimise", move({706, 24})},
      {"rows added",
       [](screenHarness& h, float) {
         for (int i = 0; i < 6; ++i) {
           h.addRow("cam" + std::to_string(i) + "_20240301_0800.avi", 1000 << i,
                    i % 3 ? StatusWaiting : StatusDone);
         }
       }},
      {"over a row", move(rowAt(2))},
      {"over the next row", move(rowAt(3))},
      {"row selected", [](screenHarness& h, float scale) { h.click(rowAt(3) * scale); }},
      {"over its delete button", move({18, rowAt(3).Y})},
      {"selected row removed", [](screenHarness& h, float) { h.state.removeSelected(); }},
      {"a row fails",
       [](screenHarness& h, float) {
         h.state.files[1].Status = StatusError;
         h.state.files[1].ErrMsg = "unknown input format";
         h.state.selected = 1;
       }},
      {"many rows",
       [](screenHarness& h, float) {
         for (int i = 0; i < 14; ++i) h.addRow("extra_" + std::to_string(i) + ".h264", 7, {});
       }},
      {"scrolled", [](screenHarness& h, float) { h.state.list.ScrollBy(45); }},
      {"scrolled back a little", [](screenHarness& h, float) { h.state.list.ScrollBy(-7); }},
      {"menu open", [](screenHarness& h, float) { h.state.menuOpen = true; }},
      {"over a menu row", move({600, 280})},
      {"over another menu row", move({600, 200})},
      {"menu closed", [](screenHarness& h, float) { h.state.menuOpen = false; }},
      {"about open", [](screenHarness& h, float) { h.state.aboutOpen = true; }},
      {"about closed", [](screenHarness& h, float) { h.state.aboutOpen = false; }},
      {"English", [](screenHarness& h, float) { h.state.lang = LangEN; }},
      {"dark",
       [](screenHarness& h, float) {
         h.state.dark = true;
         h.state.pal = darkPalette;
       }},
      {"list cleared", [](screenHarness& h, float) { h.state.doClear(); }},
      {"pointer gone", move({-5, -5})},
  };
  for (float scale : {1.0f, 1.5f}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    screenHarness h;
    h.state.outputDir = "D:\\Video\\Exports\\2024";
    ui::RenderCheck check;
    const ui::ImagePoint size{int(screenHarness::kWindow.X * scale),
                              int(screenHarness::kWindow.Y * scale)};
    int presented = 0;
    for (const auto& s : steps) {
      s.step(h, scale);
      h.frame(scale);
      const ui::FrameStats stats = check.Frame(h.ops, size, s.name);
      presented += stats.Changed;
    }
    EXPECT_LT(presented, int(std::size(steps))) << "some frames change nothing";
    EXPECT_GT(presented, int(std::size(steps)) / 2);
  }
}

}  // namespace
}  // namespace kd::app
