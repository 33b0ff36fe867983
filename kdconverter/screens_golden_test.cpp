// screens_golden_test.cpp - whole frames of the screens against stored
// images, at 96 dpi in the 760 x 520 window and at 144 dpi ("_144"). Run with
// KD_UPDATE_GOLDENS=1 to write the images anew, then look at them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kdconverter/screen_harness.h"
#include "ui/golden_test_support.h"
#include "ui/image.h"
#include "ui/raster.h"

namespace kd::app {
namespace {

void fourRows(screenHarness& h) {
  h.addRow("cam1_20240301_0800.rkd", 512, StatusWaiting);
  h.addRow("cam2_20240301_0800.avi", 1536 * 1024, StatusConverting);
  h.addRow("office_entrance_night.h264", 734003200, StatusDone);
  h.addRow("a_very_long_recording_name_from_the_parking_lot_camera_number_seven.h265", 99,
           StatusError);
  h.state.files[3].ErrMsg =
      "XMeye frames not found\r\n\tin the first 4096 bytes of "
      "\"D:\\Video\\cam7\\a_very_long_recording_name_from_the_parking_lot_camera_number_seven."
      "h265\"\x1b[0m;\nthe file may be cut short or hold no recording at all,\vso nothing was "
      "written\x07";
}

// The failed row is followed by a second one with an error of its own.
void failedRows(screenHarness& h) {
  fourRows(h);
  h.addRow("cam5_20240302_2330.avi", 2048, StatusError);
  h.state.files[4].ErrMsg = "unknown input format";
  h.addRow("cam6_20240302_2330.avi", 4096, StatusWaiting);
  h.state.selected = 3;
}

// An engine that holds its first conversion, so a frame shows the run.
struct heldEngine {
  std::shared_ptr<base::Channel<base::Token>> entered =
      std::make_shared<base::Channel<base::Token>>(1);
  std::shared_ptr<base::Channel<base::Token>> release =
      std::make_shared<base::Channel<base::Token>>(0);
  ConvertFunc func() const {
    return [entered = entered, release = release](std::string_view, std::string_view,
                                                  converter::Options) {
      (void)entered->TrySend({});
      (void)release->Receive();
      return base::Error();
    };
  }
};

struct scene {
  const char* name;
  Lang lang;
  bool dark;
  std::function<void(screenHarness&)> setup;
  ui::Point hover{-1, -1};  // at 96 dpi; none when negative
};

void renderScene(const scene& s, float scale, const char* suffix) {
  SCOPED_TRACE(std::string(s.name) + suffix);
  heldEngine engine;
  screenHarness h(engine.func());
  h.state.lang = s.lang;
  h.state.dark = s.dark;
  h.state.pal = s.dark ? darkPalette : lightPalette;
  h.state.outputDir = "D:\\Video\\Exports\\2024";
  s.setup(h);
  // The first row's "converting" waits in the queue once its conversion began.
  if (h.state.running()) (void)engine.entered->Receive();
  h.frame(scale);
  if (s.hover.X >= 0) {
    h.move({s.hover.X * scale, s.hover.Y * scale});
    h.frame(scale);
  }
  ui::Image img;
  const ui::ImagePoint size{int(screenHarness::kWindow.X * scale),
                            int(screenHarness::kWindow.Y * scale)};
  ui::Rasterizer().Render(h.ops, size, ui::Rgb(0xFFFFFF), img);
  ui::ExpectGolden(KD_APP_TESTDATA, std::string(s.name) + suffix, img);
  engine.release->Close();
  while (h.state.running()) h.state.drainEvents();
}

TEST(ScreensGolden, Frames) {
  auto rows = [](int selected) {
    return [selected](screenHarness& h) {
      fourRows(h);
      h.state.selected = selected;
    };
  };
  auto none = [](screenHarness&) {};
  auto menu = [rows](screenHarness& h) {
    rows(2)(h);
    h.state.menuOpen = true;
  };
  auto about = [rows](screenHarness& h) {
    rows(2)(h);
    h.state.aboutOpen = true;
  };
  // The first row converts; Start reads Stop.
  auto run = [](screenHarness& h) {
    h.addRow("cam1_20240301_0800.rkd", 512, StatusWaiting);
    h.addRow("cam2_20240301_0800.avi", 1536 * 1024, StatusDone);
    h.addRow("cam3_20240301_0800.avi", 4096, StatusError);
    h.state.startConversion();
  };
  const scene scenes[] = {
      {"main_empty_ru_light", LangRU, false, none},
      {"main_empty_en_dark", LangEN, true, none},
      {"main_rows_en_light", LangEN, false, rows(2)},
      {"main_rows_ru_dark", LangRU, true, rows(2)},
      {"run_ru_light", LangRU, false, run},
      {"run_en_dark", LangEN, true, run},
      {"failed_selected_en_light", LangEN, false, failedRows},
      {"failed_selected_ru_light", LangRU, false, failedRows},
      {"failed_selected_en_dark", LangEN, true, failedRows},
      {"failed_selected_ru_dark", LangRU, true, failedRows},
      // Delete moves the selection onto the next failed row.
      {"failed_next_selected_en_light", LangEN, false,
       [](screenHarness& h) {
         failedRows(h);
         h.state.removeSelected();
       }},
      {"menu_open_ru_light", LangRU, false, menu},
      {"menu_open_en_dark", LangEN, true, menu},
      {"about_en_light", LangEN, false, about},
      {"about_ru_dark", LangRU, true, about},
      {"hover_add_ru_light", LangRU, false, none, {152, 24}},
      {"hover_close_en_dark", LangEN, true, none, {736, 24}},
      {"hover_minimise_ru_light", LangRU, false, none, {706, 24}},
      {"hover_delete_en_light", LangEN, false, rows(1), {18, 129}},
      {"hover_menu_row_en_dark", LangEN, true, menu, {600, 280}},
  };
  for (const scene& s : scenes) {
    renderScene(s, 1, "");
    renderScene(s, 1.5f, "_144");
  }
}

}  // namespace
}  // namespace kd::app
