// ui_test.cpp - the UI record's dispatch of clicks and keys, the queued
// results taken at each frame, and the dialog threads, through the toolkit's
// router with stand-in dialogs and engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "base/environment.h"
#include "kdconverter/app_loop.h"
#include "kdconverter/screen_harness.h"
#include "tests/support/scratch_dir.h"

namespace kd::app {
namespace {

using test_support::ScratchDir;

// Outlives every worker and dialog thread of the tests, which may still
// ask it for a redraw after a test has ended.
struct fakeWindow : windowControl {
  std::mutex mu;
  std::vector<ui::WindowAction> performed;
  // Room for 1024 redraw requests. Invalidate uses TrySend, so when the queue is full a request is
  // dropped instead of blocking the thread that asked.
  base::Channel<base::Token> redraws{1024};
  void Perform(ui::WindowAction actions) override {
    std::lock_guard lock(mu);
    performed.push_back(actions);
  }
  void Invalidate() override { (void)redraws.TrySend({}); }
  std::vector<ui::WindowAction> takePerformed() {
    std::lock_guard lock(mu);
    // Returns the recorded actions and leaves the list empty, so each check sees only what its own
    // click performed.
    return std::exchange(performed, {});
  }
};
fakeWindow& sharedWindow() {
  // Allocated once and never freed, so a late Invalidate from a thread still running never reaches
  // a destroyed object.
  static fakeWindow* w = new fakeWindow;  // never destroyed: threads may outlive main
  return *w;
}

// An engine that holds each conversion until the gate opens.
struct gatedEngine {
  // A channel of capacity 0: each Receive in a conversion waits for a Send or for Close. After
  // open closes it, every held and later conversion returns base::Error() at once.
  std::shared_ptr<base::Channel<base::Token>> gate =
      std::make_shared<base::Channel<base::Token>>(0);
  ConvertFunc func() const {
    return [gate = gate](std::string_view, std::string_view, converter::Options) {
      (void)gate->Receive();  // returns at once once closed
      return base::Error();
    };
  }
  void open() const { gate->Close(); }
};

// A frame that binds only the given click states, one 50 px square each in
// a row, so the next frame's dispatch sees a click on every one of them.
struct dispatchHarness {
  gatedEngine engine;
  // Members are built in declaration order, so engine's gate exists before func() is handed to the
  // harness, and dir exists before settings names a file in it.
  screenHarness h{engine.func()};
  ScratchDir dir;
  std::string settings = dir.file("config.ini");

  dispatchHarness() {
    h.state.win = &sharedWindow();
    h.state.settingsFile = settings;
    h.state.dialogs.openFiles = [](const std::string&, const std::string&) {
      return std::vector<std::string>{};
    };
    h.state.dialogs.openFolder = [](const std::string&, const std::string&) {
      return std::string();
    };
    h.state.dialogs.setDropTarget = [](bool) {};
    // The window is shared across tests, so actions left over from an earlier test are discarded
    // here.
    sharedWindow().takePerformed();
  }
  // Opens the gate, then waits for each redraw and drains progress until the run is over, so no
  // conversion is still reporting when the UI is destroyed.
  ~dispatchHarness() {
    engine.open();
    while (h.state.running()) {
      (void)sharedWindow().redraws.Receive();
      h.state.drainEvents();
    }
  }

  // Lays out each target as a 50 px square side by side and lets the router see those hit areas.
  // It then clicks each centre and runs handleActions on an empty op list, as the next frame's
  // dispatch would. The third target, for example, spans x 100 to 150 and is clicked at (125, 25).
  void click(const std::vector<ui::Clickable*>& targets) {
    h.ops.Reset();
    ui::LayoutContext ctx{
        ui::Constraints::Exact({760, 520}), {1, 1}, {}, {}, h.router.Source(), &h.ops};
    for (size_t i = 0; i < targets.size(); ++i) {
      ui::StackGuard at = h.ops.PushOffset({int(i) * 50, 0});
      ui::LayoutContext c = ctx;
      c.Constraints = ui::Constraints::Exact({50, 50});
      targets[i]->Layout(c,
                         [](ui::LayoutContext cc) { return ui::Dimensions{cc.Constraints.Max}; });
    }
    h.router.Frame(h.ops);
    for (size_t i = 0; i < targets.size(); ++i) h.click({float(i) * 50 + 25, 25});
    h.ops.Reset();
    ctx.Source = h.router.Source();
    h.state.handleActions(ctx);
  }
  std::optional<std::string> written() const {
    // Gives nullopt when no settings file exists, so a step can expect that its click wrote
    // nothing.
    if (!base::EntryKindOf(settings)) return std::nullopt;
    return ScratchDir::read(settings);
  }
};

// Builds the expected settings file in the order it is written. ("ru", true, "", false, "") gives
// a [kdconverter] header, then lang=ru, dark=true, aspect=, filter_g711=false and output_dir=,
// each on its own line.
std::string settingsText(const char* lang, bool dark, const char* aspect, bool g711,
                         const char* dir) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string("[kdconverter]\nlang=") + lang + "\ndark=" + b(dark) + "\naspect=" + aspect +
         "\nfilter_g711=" + b(g711) + "\noutput_dir=" + dir + "\n";
}

TEST(HandleActions, EachStepsEffect) {
  struct step {
    const char* name;
    std::function<void(UI&)> setup;
    std::function<std::vector<ui::Clickable*>(UI&)> targets;
    std::function<void(UI&)> check;
    bool menuOpenAfter;
    std::optional<std::string> written;  // the settings file after the click, or none
  };
  // Turns a Clickable member pointer into a target list holding just that member of the given UI.
  auto one = [](ui::Clickable UI::*member) {
    return [member](UI& u) { return std::vector<ui::Clickable*>{&(u.*member)}; };
  };
  auto rows = [](UI& u, int n) {
    for (int i = 0; i < n; ++i) {
      FileItem f;
      f.Path = "C:\\rec\\" + std::to_string(i) + ".avi";
      f.Name = std::to_string(i) + ".avi";
      u.files.push_back(std::move(f));
    }
  };
  auto menu = [](UI& u) { u.menuOpen = true; };
  // Two rows, the second selected, and a run the gated engine holds, so running() stays true
  // through the click until the harness's destructor ends the run.
  auto running = [rows](UI& u) {
    rows(u, 2);
    u.selected = 1;
    u.startConversion();
    ASSERT_TRUE(u.running());
  };
  auto nothing = [](UI&) {};
  // The language, theme, aspect and G.711 rows each write the settings file. Theme, aspect and
  // G.711 leave the menu open, while language, save path and about close it. Choosing Russian when
  // it is already set still writes the file.
  const std::vector<step> steps = {
      {"start", [rows](UI& u) { rows(u, 1); }, one(&UI::startBtn),
       [](UI& u) {
         EXPECT_TRUE(u.running());
         EXPECT_FALSE(u.conv.stopRequested()) << "the click that starts a run also stopped it";
       },
       false, std::nullopt},
      {"start while running stops", running, one(&UI::startBtn),
       [](UI& u) {
         EXPECT_TRUE(u.running());
         EXPECT_TRUE(u.conv.stopRequested());
       },
       false, std::nullopt},
      {"add files", nothing, one(&UI::addBtn),
       [](UI& u) {
         EXPECT_TRUE(u.dialogActive);
         EXPECT_TRUE(u.addResult);
       },
       false, std::nullopt},
      {"add files during a run", running, one(&UI::addBtn),
       [](UI& u) { EXPECT_TRUE(u.dialogActive); }, false, std::nullopt},
      {"clear", [rows](UI& u) { rows(u, 3), u.selected = 2; }, one(&UI::clearBtn),
       [](UI& u) {
         EXPECT_TRUE(u.files.empty());
         EXPECT_EQ(u.selected, -1);
       },
       false, std::nullopt},
      {"clear during a run", running, one(&UI::clearBtn),
       [](UI& u) {
         // A run blocks clearing: the list and the selection stay as they were.
         EXPECT_EQ(u.files.size(), 2u);
         EXPECT_EQ(u.selected, 1);
       },
       false, std::nullopt},
      {"menu opens", nothing, one(&UI::menuBtn), nothing, true, std::nullopt},
      {"menu closes", menu, one(&UI::menuBtn), nothing, false, std::nullopt},
      {"minimise", nothing, one(&UI::minBtn),
       [](UI&) {
         EXPECT_EQ(sharedWindow().takePerformed(),
                   (std::vector<ui::WindowAction>{ui::MinimizeAction}));
       },
       false, std::nullopt},
      {"close", nothing, one(&UI::closeBtn),
       [](UI&) {
         EXPECT_EQ(sharedWindow().takePerformed(),
                   (std::vector<ui::WindowAction>{ui::CloseAction}));
       },
       false, std::nullopt},
      {"delete", [rows](UI& u) { rows(u, 3), u.selected = 2; }, one(&UI::deleteBtn),
       [](UI& u) {
         // Removing the selected last row of three leaves two rows and moves the selection to the
         // new last row, index 1.
         EXPECT_EQ(u.files.size(), 2u);
         EXPECT_EQ(u.selected, 1);
       },
       false, std::nullopt},
      {"delete during a run", running, one(&UI::deleteBtn),
       [](UI& u) { EXPECT_EQ(u.files.size(), 2u); }, false, std::nullopt},
      {"menu scrim", menu, one(&UI::menuOverlay), nothing, false, std::nullopt},
      {"Russian", [](UI& u) { u.menuOpen = true, u.lang = LangEN; }, one(&UI::mnRU),
       [](UI& u) { EXPECT_EQ(u.lang, LangRU); }, false, settingsText("ru", false, "", false, "")},
      {"Russian again", menu, one(&UI::mnRU), nothing, false,
       settingsText("ru", false, "", false, "")},
      {"English", menu, one(&UI::mnEN), [](UI& u) { EXPECT_EQ(u.lang, LangEN); }, false,
       settingsText("en", false, "", false, "")},
      {"dark theme", menu, one(&UI::mnDark),
       [](UI& u) {
         EXPECT_TRUE(u.dark);
         EXPECT_EQ(u.pal.Bg, darkPalette.Bg);
       },
       true, settingsText("ru", true, "", false, "")},
      {"light theme", [](UI& u) { u.menuOpen = true, u.dark = true, u.pal = darkPalette; },
       one(&UI::mnDark), [](UI& u) { EXPECT_EQ(u.pal.Bg, lightPalette.Bg); }, true,
       settingsText("ru", false, "", false, "")},
      {"aspect unchanged", [](UI& u) { u.menuOpen = true, u.aspect = "4:3"; }, one(&UI::mnAspNone),
       [](UI& u) { EXPECT_EQ(u.aspect, ""); }, true, settingsText("ru", false, "", false, "")},
      {"aspect 4:3", menu, one(&UI::mnAsp43), nothing, true,
       settingsText("ru", false, "4:3", false, "")},
      {"aspect 16:9", menu, one(&UI::mnAsp169), nothing, true,
       settingsText("ru", false, "16:9", false, "")},
      {"G.711 filter", menu, one(&UI::mnG711), [](UI& u) { EXPECT_TRUE(u.filterG711); }, true,
       settingsText("ru", false, "", true, "")},
      {"save path", menu, one(&UI::mnStorage),
       [](UI& u) {
         EXPECT_TRUE(u.dialogActive);
         // The save-path row opens the folder dialog. In the next step, with a dialog already
         // open, no folder queue is made.
         EXPECT_TRUE(u.folderResult);
       },
       false, std::nullopt},
      {"save path while a dialog is open", [](UI& u) { u.menuOpen = true, u.dialogActive = true; },
       one(&UI::mnStorage), [](UI& u) { EXPECT_FALSE(u.folderResult); }, false, std::nullopt},
      {"about", menu, one(&UI::mnAbout), [](UI& u) { EXPECT_TRUE(u.aboutOpen); }, false,
       std::nullopt},
      {"about scrim", [](UI& u) { u.aboutOpen = true; }, one(&UI::aboutOverlay),
       [](UI& u) { EXPECT_FALSE(u.aboutOpen); }, false, std::nullopt},
      {"about OK", [](UI& u) { u.aboutOpen = true; }, one(&UI::aboutClose),
       [](UI& u) { EXPECT_FALSE(u.aboutOpen); }, false, std::nullopt},
      {"row", [rows](UI& u) { rows(u, 3); },
       [](UI& u) { return std::vector<ui::Clickable*>{&u.files[1].click}; },
       [](UI& u) { EXPECT_EQ(u.selected, 1); }, false, std::nullopt},
      {"two rows: the last wins", [rows](UI& u) { rows(u, 3); },
       [](UI& u) {
         // Both rows are clicked in one frame and the later one decides the selection; a row can
         // still be selected during a run.
         return std::vector<ui::Clickable*>{&u.files[0].click, &u.files[2].click};
       },
       [](UI& u) { EXPECT_EQ(u.selected, 2); }, false, std::nullopt},
      {"row during a run", running,
       [](UI& u) { return std::vector<ui::Clickable*>{&u.files[0].click}; },
       [](UI& u) { EXPECT_EQ(u.selected, 0); }, false, std::nullopt},
  };
  // Each step gets a fresh harness and settings folder, so no state or file carries over from one
  // step to the next.
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    dispatchHarness d;
    UI& u = d.h.state;
    u.outputDir = "";
    s.setup(u);
    d.click(s.targets(u));
    s.check(u);
    EXPECT_EQ(u.menuOpen, s.menuOpenAfter);
    EXPECT_EQ(d.written(), s.written);
  }
}

// Each entry row of the open menu, pressed where it lies on the screen,
// records its click in its own state: the effect is that entry's alone.
TEST(Menu, EachEntryRowTakesItsOwnClicks) {
  struct entry {
    const char* name;
    float y;  // the row's middle at 96 dpi
    std::function<void(UI&)> setup;
    std::function<void(const UI&)> check;
  };
  // Each setup moves its value away from what the row sets, and some checks also test a
  // neighbouring option, so a click that lands on the wrong row shows up.
  const entry entries[] = {
      {"Русский", 99, [](UI& u) { u.lang = LangEN; },
       [](const UI& u) { EXPECT_EQ(u.lang, LangRU); }},
      {"English", 132, nullptr, [](const UI& u) { EXPECT_EQ(u.lang, LangEN); }},
      {"dark theme on", 189, nullptr,
       [](const UI& u) {
         EXPECT_TRUE(u.dark);
         EXPECT_FALSE(u.filterG711);
       }},
      {"original", 246, [](UI& u) { u.aspect = "4:3"; },
       [](const UI& u) { EXPECT_EQ(u.aspect, ""); }},
      {"4:3", 279, nullptr, [](const UI& u) { EXPECT_EQ(u.aspect, "4:3"); }},
      {"16:9", 312, nullptr, [](const UI& u) { EXPECT_EQ(u.aspect, "16:9"); }},
      {"G.711 filter on", 369, nullptr,
       [](const UI& u) {
         EXPECT_TRUE(u.filterG711);
         EXPECT_FALSE(u.dark);
       }},
      {"save path", 426, nullptr,
       [](const UI& u) {
         EXPECT_TRUE(u.folderResult);
         EXPECT_FALSE(u.addResult);
       }},
      {"about", 468, nullptr, [](const UI& u) { EXPECT_TRUE(u.aboutOpen); }},
  };
  for (const entry& e : entries) {
    SCOPED_TRACE(e.name);
    ScratchDir dir;
    screenHarness h;
    // The choices written by the rows land in the scratch folder.
    h.state.settingsFile = dir.file("config.ini");
    h.state.dialogs.openFolder = [](const std::string&, const std::string&) {
      return std::string();
    };
    h.state.dialogs.setDropTarget = nullptr;
    h.state.menuOpen = true;
    if (e.setup) e.setup(h.state);
    // The first frame lays out the open menu so its rows hold hit areas. The click at x 600 and
    // the row's middle goes to the router, and the second frame dispatches it.
    h.frame();
    h.click({600, e.y});
    h.frame();
    e.check(h.state);
  }
}

TEST(DrainEvents, DialogResultsThenProgressInOneFrame) {
  ScratchDir dir;
  const std::string a = dir.write("a.avi", "1"), b = dir.write("b.rkd", "22");
  // The engine fails every file with a two-line message, and the list keeps that message with its
  // line break.
  screenHarness h([](std::string_view, std::string_view, converter::Options) {
    return base::Error::Fail("engine says\nno");
  });
  UI& u = h.state;
  u.win = &sharedWindow();
  u.settingsFile = dir.file("config.ini");
  u.addFiles({a});
  // Empties the redraw queue so the three waits below see only this run's requests.
  while (sharedWindow().redraws.TryReceive()) {
  }
  u.startConversion();
  // The run's two messages and its end marker wait, and so does a result
  // of the open-files dialog.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sharedWindow().redraws.Receive());
  u.dialogActive = true;
  u.addResult = std::make_shared<AddResultQueue>(1);
  // The dialog gives b, an empty path and a again; only b is added, because a is already listed.
  u.addResult->Send({b, "", a});
  // One call takes both the dialog result and the whole run's progress: the first row ends in
  // error, the run is over, and the new row waits.
  u.drainEvents();
  EXPECT_FALSE(u.dialogActive);
  EXPECT_FALSE(u.addResult);
  EXPECT_FALSE(u.running());
  ASSERT_EQ(u.files.size(), 2u);
  EXPECT_EQ(u.files[0].Status, StatusError);
  EXPECT_EQ(u.files[0].ErrMsg, "engine says\nno");
  EXPECT_EQ(u.files[1].Path, b);
  EXPECT_EQ(u.files[1].Status, StatusWaiting);

  // An empty folder result changes nothing; a folder is taken and written.
  for (const std::string& folder : {std::string(), dir.file("out")}) {
    u.dialogActive = true;
    u.folderResult = std::make_shared<FolderResultQueue>(1);
    u.folderResult->Send(folder);
    u.outputDir = "before";
    u.drainEvents();
    EXPECT_FALSE(u.dialogActive);
    EXPECT_EQ(u.outputDir, folder.empty() ? "before" : folder);
    // The settings file appears only once a non-empty folder is taken, since only then does
    // drainEvents persist.
    EXPECT_EQ(base::EntryKindOf(u.settingsFile).ok(), !folder.empty());
  }
}

TEST(HandleKeys, DeleteAndBackspaceWithoutModifiers) {
  struct keyCase {
    const char* name;
    std::vector<ui::KeyEvent> keys;
    size_t rowsLeft;
  };
  // There are four rows with row 1 selected. Each unmodified press of Delete or Backspace removes
  // one row, so two presses leave two; a release, a modifier or another key removes none.
  const std::vector<keyCase> cases = {
      {"Delete", {{"⌦", 0, ui::KeyState::Press}}, 3},
      {"Backspace", {{"⌫", 0, ui::KeyState::Press}}, 3},
      {"two presses, two rows", {{"⌦", 0, ui::KeyState::Press}, {"⌫", 0, ui::KeyState::Press}}, 2},
      {"release", {{"⌦", 0, ui::KeyState::Release}}, 4},
      {"Shift+Delete", {{"⌦", ui::ModShift, ui::KeyState::Press}}, 4},
      {"Ctrl+Backspace", {{"⌫", ui::ModCtrl, ui::KeyState::Press}}, 4},
      {"another key", {{"A", 0, ui::KeyState::Press}}, 4},
  };
  for (const keyCase& c : cases) {
    SCOPED_TRACE(c.name);
    screenHarness h;
    for (int i = 0; i < 4; ++i) h.addRow(std::to_string(i) + ".avi", 1, StatusWaiting);
    h.state.selected = 1;
    h.frame();  // the key filters are asked for in each frame
    for (const ui::KeyEvent& k : c.keys) h.router.Queue(k);
    h.frame();
    EXPECT_EQ(h.state.files.size(), c.rowsLeft);
  }
  // No selection, or a run: nothing is removed.
  gatedEngine engine;
  screenHarness h(engine.func());
  h.state.win = &sharedWindow();
  for (int i = 0; i < 2; ++i) h.addRow(std::to_string(i) + ".avi", 1, StatusWaiting);
  h.frame();
  h.key("⌦");
  h.frame();
  EXPECT_EQ(h.state.files.size(), 2u);
  h.state.selected = 0;
  h.state.startConversion();
  h.key("⌦");
  h.frame();
  EXPECT_EQ(h.state.files.size(), 2u);
  // Opening the gate lets the held conversions finish; draining until the run is over keeps no
  // worker running past the test.
  engine.open();
  while (h.state.running()) {
    (void)sharedWindow().redraws.Receive();
    h.state.drainEvents();
  }
}

TEST(Dialogs, ThreadTurnsDroppingOffAroundTheDialogAndQueuesItsResult) {
  ScratchDir dir;
  const std::string a = dir.write("one.avi", "1"), b = dir.write("two.h264", "2"),
                    c = dir.write("three.mp4", "3");
  screenHarness h;
  UI& u = h.state;
  u.win = &sharedWindow();
  u.settingsFile = dir.file("config.ini");
  u.lang = LangEN;
  // An output folder with an apostrophe and a typographic quote; the recorded calls show it
  // reaching the folder dialog unchanged as its initial folder.
  u.outputDir = "D:\\O'Neil’s";
  struct record {
    std::mutex mu;
    std::vector<std::string> calls;
    void add(std::string s) {
      std::lock_guard lock(mu);
      calls.push_back(std::move(s));
    }
  };
  auto rec = std::make_shared<record>();
  // The test sends on this capacity-0 gate to release each open-files dialog; until then the
  // dialog thread waits and dialogActive stays true.
  auto gate = std::make_shared<base::Channel<base::Token>>(0);
  u.dialogs.setDropTarget = [rec](bool on) { rec->add(on ? "drop on" : "drop off"); };
  u.dialogs.openFiles = [rec, gate, a, b, c](const std::string& title,
                                             const std::string& initialFolder) {
    rec->add("files: " + title + " in " + initialFolder);
    (void)gate->Receive();
    return std::vector<std::string>{c, a, b};
  };
  u.dialogs.openFolder = [rec](const std::string& description, const std::string& initial) {
    rec->add("folder: " + description + " in " + initial);
    return std::string();
  };
  while (sharedWindow().redraws.TryReceive()) {
  }
  u.doAddFiles();
  u.doAddFiles();       // a second click while the dialog is open
  u.doChooseStorage();  // and the save-path row
  EXPECT_TRUE(u.dialogActive);
  // While the first dialog is held, the second add and the save-path request start no dialog, so
  // no folder queue exists.
  EXPECT_FALSE(u.folderResult);
  gate->Send({});
  ASSERT_TRUE(sharedWindow().redraws.Receive());
  u.drainEvents();
  EXPECT_FALSE(u.dialogActive);
  ASSERT_EQ(u.files.size(), 3u);
  // The files are listed in the dialog's order: c, a, b.
  EXPECT_EQ(u.files[0].Path, c);
  EXPECT_EQ(u.files[2].Path, b);

  // A cancelled folder dialog allows the next dialog at once.
  u.doChooseStorage();
  ASSERT_TRUE(sharedWindow().redraws.Receive());
  u.drainEvents();
  EXPECT_FALSE(u.dialogActive);
  EXPECT_EQ(u.outputDir, "D:\\O'Neil’s");

  // The next open-files dialog opens where the last listed file is, even
  // after the list is cleared; files it gives again are not listed twice
  // and leave that folder as it was.
  ScratchDir other;
  const std::string d = other.write("four.avi", "4");
  // Listing d makes its folder the last added folder. Re-adding b below grows nothing, so that
  // folder stays, and clearing the list keeps it too.
  u.addFiles({d, other.file("missing.avi")});
  u.addFiles({b});
  u.doClear();
  u.doAddFiles();
  gate->Send({});
  ASSERT_TRUE(sharedWindow().redraws.Receive());
  u.drainEvents();
  EXPECT_EQ(u.files.size(), 3u);
  // Dialog threads write the record, so it is read under its lock.
  std::lock_guard lock(rec->mu);
  const std::string folder = base::DirName(d);
  // Each dialog is bracketed by drop off and drop on. The first files dialog starts with an empty
  // folder because nothing was listed yet, and the folder dialog starts in the current output
  // folder.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{
                            "drop off", "files: Select files to convert in ", "drop on", "drop off",
                            "folder: Save path in D:\\O'Neil’s", "drop on", "drop off",
                            "files: Select files to convert in " + folder, "drop on"}));
}

TEST(Drop, AddsTheFilesAsksForAFrameAndLogsUnderKDDEBUG) {
  ScratchDir dir;
  const std::string a = dir.write("a.avi", "1"), b = dir.write("b c.rkd", "2");
  screenHarness h;
  h.state.win = &sharedWindow();
  while (sharedWindow().redraws.TryReceive()) {
  }
  // With KDDEBUG unset nothing is logged. Of a, a missing file and a again, only one row is added,
  // and a redraw is asked for.
  ASSERT_FALSE(base::UnsetEnv("KDDEBUG"));
  testing::internal::CaptureStderr();
  handleDrop(h.state, shell::DndEvent{{a, dir.file("missing.avi"), a}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(h.state.files.size(), 1u);
  EXPECT_TRUE(sharedWindow().redraws.TryReceive());

  // With KDDEBUG set the drop logs one line that ends in the event's paths in brackets, separated
  // by blanks even though b itself holds one.
  ASSERT_FALSE(base::SetEnv("KDDEBUG", "1"));
  testing::internal::CaptureStderr();
  handleDrop(h.state, shell::DndEvent{{a, b}});
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(base::UnsetEnv("KDDEBUG"));
  EXPECT_TRUE(log.ends_with(" DndEvent: [" + a + " " + b + "]\n")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(h.state.files.size(), 2u);
}

}  // namespace
}  // namespace kd::app
