// router_test.cpp - input routing over recorded frames.
#include "ui/router.h"

#include <gtest/gtest.h>

#include <functional>

#include "ui/clickable.h"
#include "ui/list.h"

namespace kd::ui {
namespace {

using Clock = std::chrono::steady_clock;

// Lays frames out against a router as the window shell would: the layout
// reads input through the router's source, then the drawn frame goes back.
class Screen {
 public:
  // Called once per Frame with a fresh context; tests set it before the first Frame.
  std::function<void(LayoutContext&)> layout;

  void Frame() {
    // The ops are reset so each frame records only this layout's areas.
    ops_.Reset();
    LayoutContext ctx{Constraints::Exact({200, 100}), {1, 1}, now, {}, router.Source(), &ops_};
    // The layout reads the router's queued events before Frame hands over the newly recorded
    // areas, matching the shell's order.
    layout(ctx);
    router.Frame(ops_);
  }

  void Pointer(PointerKind kind, Point at, Point scroll = {}) {
    PointerEvent e;
    e.Kind = kind;
    e.Position = at;
    e.Scroll = scroll;
    // Move carries the primary button only while a press is held, so it acts as a drag inside a
    // grab and as a plain move otherwise.
    e.Buttons = kind == PointerKind::Press || kind == PointerKind::Move ? ButtonPrimary : 0;
    if (kind == PointerKind::Move) e.Buttons = pressed_ ? ButtonPrimary : 0;
    if (kind == PointerKind::Press) pressed_ = true;
    if (kind == PointerKind::Release || kind == PointerKind::Cancel) pressed_ = false;
    router.Queue(e);
  }

  void Click(Point at) {
    Pointer(PointerKind::Press, at);
    Pointer(PointerKind::Release, at);
  }

  Router router;
  Clock::time_point now = Clock::now();

 private:
  OpList ops_;
  bool pressed_ = false;
};

// A clickable of the given box at the given origin.
void Box(LayoutContext& ctx, Clickable& c, ImageRect r) {
  // The offset guard ends with this function, so later boxes are not shifted by this one.
  StackGuard at = ctx.Ops->PushOffset(r.Min);
  LayoutContext bc = ctx;
  bc.Constraints = Constraints::Exact({r.Dx(), r.Dy()});
  c.Layout(bc, [](LayoutContext in) { return Dimensions{in.Constraints.Min, 0}; });
}

TEST(Router, LaterAreasLieAboveAndClicksCountOnce) {
  Screen s;
  Clickable below, above;
  int belowClicks = 0, aboveClicks = 0;
  s.layout = [&](LayoutContext& ctx) {
    while (below.Clicked(ctx)) ++belowClicks;
    while (above.Clicked(ctx)) ++aboveClicks;
    Box(ctx, below, {{0, 0}, {100, 100}});
    Box(ctx, above, {{50, 0}, {150, 100}});
  };
  s.Frame();
  // At (75,50) both boxes lie under the pointer; the later one, above, is hit, so only it counts
  // this click.
  s.Click({75, 50});  // both areas
  s.Click({25, 50});  // only the lower one
  // Clicks are read during this frame's layout.
  s.Frame();
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 1);
  // The third frame sees no input: delivered events were consumed or dropped by the previous
  // Frame.
  s.Frame();
  EXPECT_EQ(aboveClicks, 1) << "a click is handed out once";
  EXPECT_EQ(belowClicks, 1);
}

TEST(Router, PressesThatDoNotEndAsClicks) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> input;
  } cases[] = {
      {"release outside",
       [](Screen& s) {
         s.Pointer(PointerKind::Press, {10, 10});
         // The pointer is released at (150,10), outside the 0..100 box, yet the grab still
         // delivers the release to the button; the test expects that not to count.
         s.Pointer(PointerKind::Move, {150, 10});
         s.Pointer(PointerKind::Release, {150, 10});
       }},
      {"cancelled",
       [](Screen& s) {
         s.Pointer(PointerKind::Press, {10, 10});
         // Cancel clears the grab, so the later release finds none and reaches no handler.
         s.Pointer(PointerKind::Cancel, {});
         s.Pointer(PointerKind::Release, {10, 10});
       }},
      {"release without press",
       [](Screen& s) {
         // No grab exists, so the release is delivered nowhere.
         s.Pointer(PointerKind::Release, {10, 10});
       }},
      {"secondary button",
       [](Screen& s) {
         PointerEvent e;
         e.Kind = PointerKind::Press;
         e.Buttons = ButtonSecondary;
         e.Position = {10, 10};
         s.router.Queue(e);
         e.Kind = PointerKind::Release;
         e.Buttons = 0;
         s.router.Queue(e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh screen and button so no state leaks between cases.
    Screen s;
    Clickable button;
    int clicks = 0;
    s.layout = [&](LayoutContext& ctx) {
      while (button.Clicked(ctx)) ++clicks;
      Box(ctx, button, {{0, 0}, {100, 100}});
    };
    s.Frame();
    c.input(s);
    s.Frame();
    EXPECT_EQ(clicks, 0);
  }
}

TEST(Router, HoverFollowsThePointer) {
  Screen s;
  Clickable a, b;
  s.layout = [&](LayoutContext& ctx) {
    Box(ctx, a, {{0, 0}, {100, 100}});
    Box(ctx, b, {{100, 0}, {200, 100}});
  };
  s.Frame();
  s.Pointer(PointerKind::Move, {20, 20});
  // Any value would do here; a hover change sets wantFrame, so it is the zero time point.
  EXPECT_TRUE(s.router.WakeupTime().has_value()) << "a hover change asks for a frame";
  s.Frame();
  EXPECT_TRUE(a.Hovered());
  EXPECT_FALSE(b.Hovered());
  s.Pointer(PointerKind::Move, {120, 20});
  s.Frame();
  EXPECT_FALSE(a.Hovered());
  EXPECT_TRUE(b.Hovered());
  // The cursor is the one set by the hovered clickable's area.
  EXPECT_EQ(s.router.Cursor(), Cursor::Pointer);
  // Off the window to the right, where the test expects neither hover nor a set cursor.
  s.Pointer(PointerKind::Move, {250, 20});
  s.Frame();
  EXPECT_FALSE(b.Hovered());
  EXPECT_EQ(s.router.Cursor(), Cursor::Default);
}

// A base layer with a move area and a button, and, while open, a full-window
// scrim with one entry above it: the converter's toolbar under its menu.
struct OverlayScreen {
  Screen s;
  Clickable button, scrim, entry;
  bool open = false;
  int buttonClicks = 0, scrimClicks = 0, entryClicks = 0;

  OverlayScreen() {
    s.layout = [this](LayoutContext& ctx) {
      while (button.Clicked(ctx)) ++buttonClicks;
      while (scrim.Clicked(ctx)) ++scrimClicks;
      while (entry.Clicked(ctx)) ++entryClicks;
      {
        // A clip with an action but no handler stands for a move area: ActionAt answers with its
        // action.
        StackGuard bar = ctx.Ops->PushClipRect({{0, 0}, {200, 40}});
        ctx.Ops->AddAction(128);
      }
      Box(ctx, button, {{10, 10}, {50, 30}});
      if (open) {
        // Scrim and entry are recorded after the bar and button, so they lie above them.
        Box(ctx, scrim, {{0, 0}, {200, 100}});
        Box(ctx, entry, {{120, 50}, {190, 70}});
      }
    };
    s.Frame();
  }
};

TEST(Router, OverlayScrimTakesPressesMeantForWhatLiesBeneath) {
  OverlayScreen o;
  o.open = true;
  o.s.Frame();
  // The scrim is the topmost area under (20,20) and takes pointer input, so the button underneath
  // gets nothing.
  o.s.Click({20, 20});   // on the button under the scrim
  o.s.Click({100, 90});  // on nothing but the scrim
  o.s.Click({150, 60});  // on the entry
  o.s.Frame();
  EXPECT_EQ(o.buttonClicks, 0);
  EXPECT_EQ(o.scrimClicks, 2);
  EXPECT_EQ(o.entryClicks, 1);
  o.s.Pointer(PointerKind::Move, {20, 20});
  o.s.Frame();
  EXPECT_FALSE(o.button.Hovered());
  // Hover follows the same rule as presses: the scrim, not the button.
  EXPECT_TRUE(o.scrim.Hovered());
}

TEST(Router, ActionAtAnswersForMoveAreasOnly) {
  // One screen serves all cases; each case sets open and records a frame before asking.
  OverlayScreen o;
  struct Case {
    const char* name;
    bool open;
    Point at;
    std::optional<WindowAction> want;
  } cases[] = {
      {"free part of the bar", false, {100, 20}, 128},
      {"on the button", false, {20, 20}, std::nullopt},
      {"below the bar", false, {100, 60}, std::nullopt},
      {"bar under the scrim", true, {100, 20}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o.open = c.open;
    o.s.Frame();
    EXPECT_EQ(o.s.router.ActionAt(c.at), c.want);
  }
}

TEST(Router, KeyFiltersMatchTheNameWithoutModifiers) {
  Screen s;
  std::vector<KeyEvent> taken;
  s.layout = [&](LayoutContext& ctx) {
    while (auto k = ctx.Source.Key({"⌦"})) taken.push_back(*k);
  };
  // Source::Key only registers the filter; it routes keys from the next Frame on.
  s.Frame();  // registers the filter
  struct Case {
    Modifiers mods;
    KeyState state;
    bool takenAfter;
  } cases[] = {
      {0, KeyState::Press, true},        {0, KeyState::Release, true},
      {ModCtrl, KeyState::Press, false}, {ModShift, KeyState::Press, false},
      {ModAlt, KeyState::Press, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modifiers " << c.mods);
    taken.clear();
    s.router.Queue(KeyEvent{"⌦", c.mods, c.state});
    // A key of another name matches no filter and, with nothing focused, reaches no handler, so it
    // never asks for a frame.
    s.router.Queue(KeyEvent{"⌫", 0, KeyState::Press});
    // Only a filtered key is queued and sets wantFrame, so a wake-up time shows whether the filter
    // matched.
    EXPECT_EQ(s.router.WakeupTime().has_value(), c.takenAfter);
    s.Frame();
    ASSERT_EQ(taken.size(), c.takenAfter ? 1u : 0u);
    if (c.takenAfter) {
      EXPECT_EQ(taken[0].State, c.state);
    }
  }
}

TEST(Router, TabOrderFollowsRecordingOrder) {
  Screen s;
  Clickable a, b, c;
  s.layout = [&](LayoutContext& ctx) {
    // Update runs before layout so the clickables see focus events from the last routing.
    for (Clickable* x : {&a, &b, &c}) x->Update(ctx);
    Box(ctx, a, {{0, 0}, {10, 10}});
    Box(ctx, b, {{20, 0}, {30, 10}});
    Box(ctx, c, {{40, 0}, {50, 10}});
  };
  s.Frame();
  // Without a handler for it, Tab is the system's: no frame is wanted, so
  // the shell moves the focus itself.
  s.router.Queue(SystemEvent{KeyEvent{"Tab", 0, KeyState::Press}});
  EXPECT_FALSE(s.router.WakeupTime().has_value());

  auto focused = [&]() -> Clickable* {
    // Each check first records a frame, so focus events delivered by MoveFocus reach the
    // clickables.
    s.Frame();
    for (Clickable* x : {&a, &b, &c}) {
      if (x->Focused()) return x;
    }
    return nullptr;
  };
  s.router.MoveFocus(FocusDirection::Forward);
  EXPECT_EQ(focused(), &a);
  s.router.MoveFocus(FocusDirection::Forward);
  EXPECT_EQ(focused(), &b);
  s.router.MoveFocus(FocusDirection::Forward);
  // From b, two steps forward pass c and wrap around to a.
  s.router.MoveFocus(FocusDirection::Forward);
  EXPECT_EQ(focused(), &a) << "the order wraps around";
  s.router.MoveFocus(FocusDirection::Backward);
  EXPECT_EQ(focused(), &c);
}

TEST(Router, RevealScrollsTheFocusedRowIntoView) {
  Screen s;
  List list;
  std::vector<Clickable> rows(20);
  s.layout = [&](LayoutContext& ctx) {
    list.Layout(ctx, 20, [&](LayoutContext rc, int i) {
      rc.Constraints = Constraints::Exact({200, 20});
      rows[i].Update(rc);
      return rows[i].Layout(rc, [](LayoutContext in) { return Dimensions{in.Constraints.Min, 0}; });
    });
  };
  s.Frame();
  // Rows 0 to 4 are in view; focus the last visible one, then one beyond.
  for (int i = 0; i < 5; ++i) s.router.MoveFocus(FocusDirection::Forward);
  s.Frame();
  ASSERT_TRUE(rows[4].Focused());
  // Row 4 spans 80..100, inside the 0..100 viewport, so the delta is zero and nothing is sent.
  s.router.RevealFocus({{0, 0}, {200, 100}});
  s.Frame();
  EXPECT_EQ(list.Position.Start(), 0) << "a row in view stays";
  s.router.MoveFocus(FocusDirection::Forward);
  s.Frame();
  ASSERT_TRUE(rows[5].Focused());
  // Row 5 spans 100..120: the overflow of 20 beats the start distance of 100, so the list scrolls
  // by 20.
  s.router.RevealFocus({{0, 0}, {200, 100}});
  s.Frame();
  EXPECT_EQ(list.Position.Start(), 20) << "scrolled just far enough";
}

TEST(Router, WantsFramesForInputAndInvalidations) {
  Screen s;
  Clickable button;
  Clock::time_point later = s.now + std::chrono::milliseconds(200);
  s.layout = [&](LayoutContext& ctx) {
    Box(ctx, button, {{0, 0}, {50, 50}});
    ctx.Ops->AddInvalidate(later);
  };
  s.Frame();
  // With no input pending, the only wish is the recorded invalidation.
  EXPECT_EQ(s.router.WakeupTime(), later);
  s.Pointer(PointerKind::Press, {10, 10});
  // The press sets wantFrame, which the zero time point reports ahead of the invalidation.
  EXPECT_EQ(s.router.WakeupTime(), Clock::time_point{}) << "undelivered input: at once";
  s.Frame();
  // Frame clears wantFrame and records the layout's invalidation again.
  EXPECT_EQ(s.router.WakeupTime(), later);
}

TEST(Router, WheelOverARowScrollsTheListItLiesIn) {
  Screen s;
  List list;
  std::vector<Clickable> rows(20);
  s.layout = [&](LayoutContext& ctx) {
    list.Layout(ctx, 20, [&](LayoutContext rc, int i) {
      rc.Constraints = Constraints::Exact({200, 20});
      return rows[i].Layout(rc, [](LayoutContext in) { return Dimensions{in.Constraints.Min, 0}; });
    });
  };
  s.Frame();
  // Rows are 20 pixels tall: a 50-pixel scroll gives 2 full rows and an offset of 10.
  s.Pointer(PointerKind::Scroll, {50, 50}, {0, 50});
  s.Frame();
  EXPECT_EQ(list.Position.First, 2);
  EXPECT_EQ(list.Position.Offset, 10);
  // Twenty rows of 20 in a 100-pixel view can start at most at 400 - 100 = 300.
  s.Pointer(PointerKind::Scroll, {50, 50}, {0, 10000});
  s.Frame();
  EXPECT_EQ(list.Position.Start(), 20 * 20 - 100) << "the end stops at the view's end";
  s.Pointer(PointerKind::Scroll, {50, 50}, {0, -10000});
  s.Frame();
  EXPECT_EQ(list.Position.Start(), 0);
}

TEST(Router, DragScrollsTheListAndCancelsThePress) {
  Screen s;
  List list;
  Clickable row;
  int clicks = 0;
  s.layout = [&](LayoutContext& ctx) {
    while (row.Clicked(ctx)) ++clicks;
    list.Layout(ctx, 20, [&](LayoutContext rc, int i) {
      rc.Constraints = Constraints::Exact({200, 20});
      // Only row 1, spanning 20..40, has a handler; the press at (50,30) lands on it.
      if (i != 1) return Dimensions{rc.Constraints.Min, 0};
      return row.Layout(rc, [](LayoutContext in) { return Dimensions{in.Constraints.Min, 0}; });
    });
  };
  s.Frame();
  s.Pointer(PointerKind::Press, {50, 30});
  // The move covers 20 pixels, over the slop, so the list takes the drag and the row's press is
  // cancelled before the release.
  s.Pointer(PointerKind::Move, {50, 10});
  s.Pointer(PointerKind::Move, {50, 0});
  s.Pointer(PointerKind::Release, {50, 0});
  s.Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(list.Position.Start(), 0);
}

}  // namespace
}  // namespace kd::ui
