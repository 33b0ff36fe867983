// screens_golden_test.cpp - whole frames of the screens against stored
// images at 96 dpi in the 760 x 520 window. Run with KD_UPDATE_GOLDENS=1 to
// write the images anew, then look at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kdconverter/screen_harness.h"
#include "ui/golden_test_support.h"
#include "ui/image.h"
#include "ui/raster.h"

namespace kd::app {
namespace {

void expectGolden(const std::string& name, const ui::Image& img) {
  ui::ExpectGolden(KD_APP_TESTDATA, name, img);
}

void fourRows(screenHarness& h) {
  h.addRow("cam1_20240301_0800.rkd", 512, StatusWaiting);
  h.addRow("cam2_20240301_0800.avi", 1536 * 1024, StatusConverting);
  h.addRow("office_entrance_night.h264", 734003200, StatusDone);
  h.addRow("a_very_long_recording_name_from_the_parking_lot_camera_number_seven.h265", 99,
           StatusError);
}

struct scene {
  const char* name;
  Lang lang;
  bool dark;
  bool rows;
  bool menu;
  bool about;
};

TEST(ScreensGolden, Frames) {
  const scene scenes[] = {
      {"main_empty_ru_light", LangRU, false, false, false, false},
      {"main_empty_en_dark", LangEN, true, false, false, false},
      {"main_rows_en_light", LangEN, false, true, false, false},
      {"main_rows_ru_dark", LangRU, true, true, false, false},
      {"menu_open_ru_light", LangRU, false, true, true, false},
      {"about_en_light", LangEN, false, true, false, true},
  };
  for (const scene& s : scenes) {
    screenHarness h;
    h.state.lang = s.lang;
    h.state.dark = s.dark;
    h.state.pal = s.dark ? darkPalette : lightPalette;
    h.state.menuOpen = s.menu;
    h.state.aboutOpen = s.about;
    h.state.outputDir = "D:\\Video\\Exports\\2024";
    if (s.rows) {
      fourRows(h);
      h.state.selected = 2;
    }
    h.frame();
    ui::Image img;
    ui::Rasterizer().Render(h.ops, screenHarness::kWindow, ui::Rgb(0xFFFFFF), img);
    expectGolden(s.name, img);
  }
}

}  // namespace
}  // namespace kd::app
