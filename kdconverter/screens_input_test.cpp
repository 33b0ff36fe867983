// screens_input_test.cpp - where presses land on the screens, through the
// toolkit's router: buttons, rows, the move area and the overlays' scrims.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kdconverter/screen_harness.h"
#include "ui/image.h"
#include "ui/raster.h"

namespace kd::app {
namespace {

struct fakeWindow : windowControl {
  std::vector<ui::WindowAction> performed;
  void Perform(ui::WindowAction actions) override { performed.push_back(actions); }
  void Invalidate() override {}
};

// At 96 dpi: the bar is 48 px, the buttons sit in 7..41, the window buttons
// are 28 px squares ending 10 px from the right edge, the header is 30 px
// and the rows 34 px below it.
constexpr ui::Point kCloseBtn{760 - 10 - 14, 24};
constexpr ui::Point kMinBtn{760 - 10 - 28 - 2 - 14, 24};
constexpr ui::Point kStartBtn{20, 24};
constexpr ui::Point kBarGap{400, 24};
constexpr ui::Point kAboveWinBtn{kCloseBtn.X, 8};
ui::Point rowAt(int i) { return {300, float(48 + 30 + 34 * i + 17)}; }

TEST(ScreensInput, ToolbarMovesTheWindowOnlyOutsideItsButtons) {
  screenHarness h;
  h.frame();
  struct probe {
    const char* name;
    ui::Point at;
    bool moves;
  };
  const probe probes[] = {
      {"gap", kBarGap, true},      {"margin", {3, 3}, true},    {"above win", kAboveWinBtn, true},
      {"start", kStartBtn, false}, {"close", kCloseBtn, false}, {"min", kMinBtn, false},
      {"list", rowAt(3), false},
  };
  for (const probe& p : probes) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(h.router.ActionAt(p.at) == std::optional<ui::WindowAction>(ui::MoveAction), p.moves);
  }
}

TEST(ScreensInput, WindowButtonsPerformTheirActions) {
  screenHarness h;
  fakeWindow win;
  h.state.win = &win;
  h.frame();
  h.click(kMinBtn);
  h.frame();
  h.click(kCloseBtn);
  h.frame();
  EXPECT_EQ(win.performed, (std::vector<ui::WindowAction>{ui::MinimizeAction, ui::CloseAction}));
}

TEST(ScreensInput, RowsSelectAndTheDeleteButtonRemoves) {
  screenHarness h;
  for (int i = 0; i < 3; ++i) h.addRow("f" + std::to_string(i) + ".avi", 10, StatusWaiting);
  h.frame();
  h.click(rowAt(1));
  h.frame();
  EXPECT_EQ(h.state.selected, 1);
  // The delete button: 8 px after the row's 14 px inset, centred in the row.
  h.click({14 + 4, rowAt(1).Y});
  h.frame();
  ASSERT_EQ(h.state.files.size(), 2u);
  EXPECT_EQ(h.state.files[1].Name, "f2.avi");
  EXPECT_EQ(h.state.selected, 1);
}

TEST(ScreensInput, ASelectedFailedRowGrowsOnlyForTheTextOfItsError) {
  struct rowCase {
    const char* name;
    FileStatus status;
    std::string err;
    bool grows;
  };
  const rowCase cases[] = {
      {"failed", StatusError, "unknown input format", true},
      {"failed, long and over lines", StatusError, std::string(300, 'x') + "\r\n\tend", true},
      {"failed, only control characters", StatusError, "\r\n\t\x1b\x07", false},
      {"failed without a text", StatusError, "", false},
      {"waiting with a stale text", StatusWaiting, "old error", false},
  };
  for (const rowCase& c : cases) {
    SCOPED_TRACE(c.name);
    screenHarness h;
    h.addRow("bad.avi", 10, c.status);
    h.state.files[0].ErrMsg = c.err;
    h.addRow("next.avi", 10, StatusWaiting);
    h.frame();
    h.click(rowAt(0));
    h.frame();
    ASSERT_EQ(h.state.selected, 0);
    // The second row's usual place lies in the first row's error lines.
    h.click(rowAt(1));
    h.frame();
    EXPECT_EQ(h.state.selected, c.grows ? 0 : 1);
  }
}

// Pixels near `want` in the box, by the largest channel difference.
int countNear(const ui::Image& img, ui::Color want, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const ui::Color c = img.At(x, y);
      n +=
          std::abs(c.R - want.R) < 40 && std::abs(c.G - want.G) < 40 && std::abs(c.B - want.B) < 40;
    }
  }
  return n;
}

TEST(ScreensInput, DeleteSelectsTheNextFailedRowWhichKeepsItsName) {
  screenHarness h;
  h.addRow("first.avi", 10, StatusError);
  h.state.files[0].ErrMsg = "XMeye frames not found";
  h.addRow("second.avi", 10, StatusError);
  h.state.files[1].ErrMsg = "unknown input format";
  h.addRow("third.avi", 10, StatusWaiting);
  h.frame();
  h.click(rowAt(0));
  h.frame();
  h.key("⌦");
  h.frame();
  ASSERT_EQ(h.state.files.size(), 2u);
  ASSERT_EQ(h.state.selected, 0);
  ASSERT_EQ(h.state.files[0].Name, "second.avi");
  h.frame();
  ui::Image img;
  ui::Rasterizer().Render(h.ops, screenHarness::kWindow, ui::Rgb(0xFFFFFF), img);
  // The name line holds the name in the text colour, the line under it the
  // error in the error colour; the name column's left part, where the name's
  // text stands.
  const int top = 48 + 30;
  const ui::Color fg = h.state.pal.Fg, err = h.state.pal.Error;
  EXPECT_GT(countNear(img, fg, 30, top, 200, top + 34), 20) << "the name";
  EXPECT_EQ(countNear(img, err, 30, top, 200, top + 34), 0) << "no error text on the name line";
  EXPECT_GT(countNear(img, err, 30, top + 34, 200, top + 60), 20) << "the error text";
  // The third row follows below the error lines and takes a click there.
  h.click({300, float(top + 60 + 17)});
  h.frame();
  EXPECT_EQ(h.state.selected, 1);
}

TEST(ScreensInput, MenuScrimTakesWhatLiesBeneath) {
  screenHarness h;
  fakeWindow win;
  h.state.win = &win;
  h.addRow("a.avi", 1, StatusWaiting);
  h.frame();
  h.click({640, 24});  // the menu button, left of the window buttons
  h.frame();
  ASSERT_TRUE(h.state.menuOpen);
  EXPECT_EQ(h.router.ActionAt(kBarGap), std::nullopt) << "the bar does not move the window";
  struct press {
    const char* name;
    ui::Point at;
  };
  const press presses[] = {
      {"toolbar close", kCloseBtn},    {"row", rowAt(0)},      {"menu button", {640, 24}},
      {"panel top margin", {600, 55}}, {"header", {600, 343}}, {"separator", {600, 448}},
  };
  for (const press& p : presses) {
    SCOPED_TRACE(p.name);
    h.state.menuOpen = true;
    h.frame();
    h.click(p.at);
    h.frame();
    EXPECT_FALSE(h.state.menuOpen);
  }
  EXPECT_TRUE(win.performed.empty());
  EXPECT_EQ(h.state.selected, -1);
}

TEST(ScreensInput, MenuAboutRowOpensTheBoxAndAnyPressClosesIt) {
  screenHarness h;
  h.state.menuOpen = true;
  h.frame();
  h.click({600, 469});  // the About row, the panel's last
  h.frame();
  ASSERT_TRUE(h.state.aboutOpen);
  EXPECT_FALSE(h.state.menuOpen);
  const ui::Point presses[] = {{5, 5}, {380, 260}, kCloseBtn, rowAt(0)};
  for (ui::Point p : presses) {
    SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
    h.state.aboutOpen = true;
    h.frame();
    h.click(p);
    h.frame();
    EXPECT_FALSE(h.state.aboutOpen);
    EXPECT_FALSE(h.state.menuOpen);
  }
}

}  // namespace
}  // namespace kd::app
