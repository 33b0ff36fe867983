// ops.cpp - recording of operations into an OpList.
#include "ui/ops.h"

#include <cassert>
#include <utility>

namespace kd::ui {

// Points are stored apart from verbs: Move and Line take 1 each, Quad 2, Cube 3 and Close none;
// start_ holds the subpath's start for Close, and pen_ the current point.
void Path::MoveTo(Point p) {
  verbs_.push_back(Verb::Move);
  points_.push_back(p);
  start_ = pen_ = p;
}

void Path::LineTo(Point p) {
  verbs_.push_back(Verb::Line);
  points_.push_back(p);
  pen_ = p;
}

void Path::QuadTo(Point control, Point to) {
  verbs_.push_back(Verb::Quad);
  points_.push_back(control);
  points_.push_back(to);
  pen_ = to;
}

void Path::CubeTo(Point control0, Point control1, Point to) {
  verbs_.push_back(Verb::Cube);
  points_.push_back(control0);
  points_.push_back(control1);
  points_.push_back(to);
  pen_ = to;
}

void Path::Close() {
  verbs_.push_back(Verb::Close);
  // Close returns the pen to the start of the subpath.
  pen_ = start_;
}

// The call stores a pointer to the recorded list and a range, so that list must still exist when
// the ops are walked; a CallOp without a list adds nothing.
void CallOp::Add(OpList& ops) const {
  if (list_ == nullptr) return;
  ops.ops_.push_back(ops::Call{list_, begin_, end_});
}

CallOp WholeList(const OpList& list) {
  // SIZE_MAX as the end means "to the list's end when the call runs".
  return CallOp(&list, 0, SIZE_MAX);
}

// A moved-from recording has a null list, so its destructor does nothing.
MacroRecording::MacroRecording(MacroRecording&& other) noexcept
    : ops_(std::exchange(other.ops_, nullptr)), begin_(other.begin_) {}

MacroRecording::~MacroRecording() {
  // An unfinished recording is stopped so its MacroBegin still gets an End; the call is discarded.
  if (ops_ != nullptr) (void)Stop();
}

// The call covers the ops after the MacroBegin up to the current end: a MacroBegin at 3 with two
// ops at 4 and 5 gets End 6 and the call [4, 6). Calling Stop a second time trips the assert.
CallOp MacroRecording::Stop() {
  assert(ops_ != nullptr);
  OpList* ops = std::exchange(ops_, nullptr);
  size_t end = ops->ops_.size();
  std::get<ops::MacroBegin>(ops->ops_[begin_]).End = end;
  return CallOp(ops, begin_ + 1, end);
}

StackGuard::StackGuard(StackGuard&& other) noexcept
    : ops_(std::exchange(other.ops_, nullptr)), clip_(other.clip_) {}

// Pop clears ops_, so an explicit Pop followed by the destructor adds only one pop.
StackGuard::~StackGuard() { Pop(); }

void StackGuard::Pop() {
  if (ops_ == nullptr) return;
  // The kind of pop matches the kind of push made when the guard was created.
  if (clip_) {
    ops_->ops_.push_back(ops::PopClip{});
  } else {
    ops_->ops_.push_back(ops::PopTransform{});
  }
  ops_ = nullptr;
}

void OpList::Reset() { ops_.clear(); }

MacroRecording OpList::Record() {
  // The MacroBegin has End 0 until Stop; until then the walker hides everything after it.
  ops_.push_back(ops::MacroBegin{});
  return MacroRecording(this, ops_.size() - 1);
}

StackGuard OpList::PushTransform(const Affine2D& t) {
  ops_.push_back(ops::PushTransform{t});
  return StackGuard(this, false);
}

StackGuard OpList::PushOffset(ImagePoint offset) {
  return PushTransform(Affine2D::Offset(ToPoint(offset)));
}

// Not undone by any guard: it holds until an enclosing PopTransform or the end of the current
// call.
void OpList::AddTransform(const Affine2D& t) { ops_.push_back(ops::AddTransform{t}); }

void OpList::AddOffset(ImagePoint offset) { AddTransform(Affine2D::Offset(ToPoint(offset))); }

StackGuard OpList::PushClipRect(ImageRect r) {
  ops_.push_back(ops::PushClip{ops::ClipRectangle{ToRect(r)}});
  return StackGuard(this, true);
}

StackGuard OpList::PushClipRoundRect(Rect r, float radius) {
  ops_.push_back(ops::PushClip{ops::ClipRoundRect{r, radius}});
  return StackGuard(this, true);
}

StackGuard OpList::PushClipPath(Path path) {
  // The path moves into a shared const object, so copies of the op share one path.
  ops_.push_back(ops::PushClip{ops::ClipPath{std::make_shared<const Path>(std::move(path))}});
  return StackGuard(this, true);
}

StackGuard OpList::PushClipStroke(Path path, float width) {
  ops_.push_back(
      ops::PushClip{ops::ClipStroke{std::make_shared<const Path>(std::move(path)), width}});
  return StackGuard(this, true);
}

void OpList::SetColor(Color c) { ops_.push_back(ops::SetColor{c}); }

void OpList::Paint() { ops_.push_back(ops::Paint{}); }

void OpList::AddText(std::shared_ptr<const GlyphRun> run) {
  ops_.push_back(ops::Text{std::move(run)});
}

void OpList::AddInput(Tag tag, InputKinds kinds) { ops_.push_back(ops::Input{tag, kinds}); }

void OpList::AddAction(WindowAction action) { ops_.push_back(ops::Action{action}); }

void OpList::AddCursor(Cursor cursor) { ops_.push_back(ops::SetCursor{cursor}); }

void OpList::AddInvalidate(std::chrono::steady_clock::time_point at) {
  ops_.push_back(ops::Invalidate{at});
}

void OpList::AddClipboardWrite(std::string type, std::string text) {
  ops_.push_back(ops::ClipboardWrite{std::move(type), std::move(text)});
}

void OpList::AddClipboardRead(Tag tag) { ops_.push_back(ops::ClipboardRead{tag}); }

void OpList::AddTextInput(ops::TextInputState state) { ops_.push_back(ops::TextInput{state}); }

void OpList::AddInputHint(Tag tag, uint8_t hint) { ops_.push_back(ops::InputHint{tag, hint}); }

}  // namespace kd::ui
