// Placeholder bodies until the real ones land.
#include "ui/button.h"
#include "ui/clickable.h"
#include "ui/decorations.h"
#include "ui/font.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/raster.h"
#include "ui/renderer.h"
#include "ui/router.h"
#include "ui/scrollbar.h"
#include "ui/shaper.h"
#include "ui/theme.h"

namespace kd::ui {

// The router keeps no state; Queue and Frame discard whatever they receive.
struct Router::State {};
Router::Router() : state_(std::make_unique<State>()) {}
Router::~Router() = default;
void Router::Queue(const Event&) {}
void Router::Frame(const OpList&) {}
// No wakeup time is ever requested.
std::optional<std::chrono::steady_clock::time_point> Router::WakeupTime() const { return {}; }
void Router::MoveFocus(FocusDirection) {}
void Router::RevealFocus(const Rect&) {}
// The cursor is always Default, and no position maps to a system action.
Cursor Router::Cursor() const { return Cursor::Default; }
std::optional<SystemAction> Router::ActionAt(Point) const { return {}; }
// Text input state is always Keep, and no clipboard write or request is ever pending.
ops::TextInputState Router::TakeTextInputState() { return ops::TextInputState::Keep; }
uint8_t Router::InputHint() const { return 0; }
std::optional<ops::ClipboardWrite> Router::TakeClipboardWrite() { return {}; }
bool Router::TakeClipboardRequest() { return false; }
EditorState Router::EditorState() const { return {}; }

// Every query answers empty or false whatever the tag. Event loops such as the indicator drag in
// ListStyle::Layout therefore end at once, and hover never shows.
std::optional<HandlerEvent> Source::Event(Tag) const { return {}; }
std::optional<KeyEvent> Source::Key(const KeyFilter&) const { return {}; }
bool Source::Focused(Tag) const { return false; }
void Source::Focus(Tag) const {}
bool Source::Hovered(Tag) const { return false; }

// The scroll start is always 0.
int ListPosition::Start() const { return 0; }
// Takes the full maximum constraints with baseline 0, ignoring count; element is never called.
Dimensions List::Layout(LayoutContext ctx, int, const ListElement&) {
  return {ctx.Constraints.Max, 0};
}
// Scroll requests have no effect.
void List::ScrollBy(int) {}
void List::ScrollTo(int) {}

// The press history stays empty; History returns a reference into the state.
struct Clickable::State {
  std::deque<Press> history;
};
Clickable::Clickable() : state_(std::make_unique<State>()) {}
Clickable::~Clickable() = default;
Clickable::Clickable(Clickable&&) noexcept = default;
Clickable& Clickable::operator=(Clickable&&) noexcept = default;
// Clicked, Hovered, Pressed and Focused always report false.
bool Clickable::Clicked(LayoutContext&) { return false; }
void Clickable::Update(LayoutContext&) {}
bool Clickable::Hovered() const { return false; }
bool Clickable::Pressed() const { return false; }
bool Clickable::Focused() const { return false; }
const std::deque<Press>& Clickable::History() const { return state_->history; }
// The child is laid out directly with the caller's context, adding no input area.
Dimensions Clickable::Layout(LayoutContext ctx, const Widget& w) { return w(ctx); }
// The tag is the state's address, which stays the same when the Clickable is moved because the
// unique_ptr carries the pointer.
Tag Clickable::Tag() const { return state_.get(); }

// Both collections are empty.
std::vector<FontFace> BuiltinCollection() { return {}; }
std::vector<FontFace> RegularCollection() { return {}; }

struct Shaper::State {};
Shaper::Shaper(std::vector<FontFace>) : state_(std::make_unique<State>()) {}
Shaper::~Shaper() = default;
// Layout returns a default ShapedText: no runs, zero size, zero lines.
ShapedText Shaper::Layout(const TextParams&, std::string_view) const { return {}; }

// Only the shaper is set; the palette keeps its default value.
Theme NewTheme(std::shared_ptr<Shaper> shaper) {
  Theme t;
  t.Shaper = std::move(shaper);
  return t;
}

// Labels take their minimum constraints with baseline 0 and draw nothing.
Dimensions Label::Layout(LayoutContext ctx, const Shaper&, const Font&, float, std::string_view,
                         Color) const {
  return {ctx.Constraints.Min, 0};
}
Dimensions LabelStyle::Layout(LayoutContext ctx) const { return {ctx.Constraints.Min, 0}; }
// Copies the theme's shaper and foreground colour into the style.
LabelStyle MakeLabel(const Theme& theme, float sizeSp, std::string text) {
  LabelStyle l;
  l.Text = std::move(text);
  l.TextSize = sizeSp;
  l.Shaper = theme.Shaper;
  l.Color = theme.Palette.Fg;
  return l;
}

Dimensions ButtonStyle::Layout(LayoutContext ctx) const { return {ctx.Constraints.Min, 0}; }
// Keeps a pointer to the Clickable, so the caller must keep it alive.
ButtonStyle MakeButton(const Theme& theme, Clickable& button, std::string text) {
  ButtonStyle b;
  b.Text = std::move(text);
  b.Button = &button;
  b.Shaper = theme.Shaper;
  return b;
}
// Returns the colour unchanged.
Color HoveredColor(Color c) { return c; }

// Delegates straight to List::Layout, so no strip is reserved.
Dimensions ListStyle::Layout(LayoutContext ctx, int count, const ListElement& element) const {
  return State->Layout(ctx, count, element);
}
// The scrollbar colour is left at its default.
ListStyle MakeList(const Theme&, List& list) { return {&list, {}}; }

// Update reports no action.
SystemAction Decorations::Update(LayoutContext&) { return 0; }
Dimensions DecorationsStyle::Layout(LayoutContext ctx) const { return {ctx.Constraints.Min, 0}; }
DecorationsStyle MakeDecorations(const Theme& theme, Decorations& decorations, SystemAction actions,
                                 std::string title) {
  DecorationsStyle d;
  d.Decorations = &decorations;
  d.Actions = actions;
  d.Title = std::move(title);
  d.Shaper = theme.Shaper;
  return d;
}

// Decoding and resizing always return an error.
base::Result<Image> DecodePNG(std::span<const uint8_t>) { return base::Error::Fail("not yet"); }
base::Result<Image> ResizeCatmullRom(const Image&, int, int) {
  return base::Error::Fail("not yet");
}

struct Rasterizer::State {};
Rasterizer::Rasterizer() : state_(std::make_unique<State>()) {}
Rasterizer::~Rasterizer() = default;
// Ignores the ops and the clear colour and fills the image opaque white, four bytes per pixel. For
// example, a 2 × 3 size gives 24 bytes.
void Rasterizer::Render(const OpList&, ImagePoint size, Color, Image& out) {
  out.Width = size.X;
  out.Height = size.Y;
  out.Pixels.assign(size_t(size.X) * size.Y * 4, 255);
}

// Each call builds a new error, so IsDeviceLost depends on Error equality rather than identity.
base::Error DeviceLostError() { return base::Error::Fail("GPU device lost"); }
bool IsDeviceLost(const base::Error& err) { return err == DeviceLostError(); }
// Creating a renderer always fails.
base::Result<std::unique_ptr<Renderer>> Renderer::New(const GPUAPI&) {
  return base::Error::Fail("not yet");
}

}  // namespace kd::ui
