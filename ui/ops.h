// ops.h - the recorded drawing and input operations of one frame.
//
// An OpList is filled while a frame is laid out and read afterwards by the
// renderer and by the input router. Later operations lie above earlier ones,
// for drawing and for input. State is a stack: transforms and clips are pushed
// and popped, and every push returns a guard whose Pop (or destructor) records
// the matching pop. A macro is a stretch of operations recorded without being
// run in place; its CallOp plays it later, at the transform then in force.
// CallOps and guards refer to their list and are valid until it is reset.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ui/color.h"
#include "ui/cursor.h"
#include "ui/geom.h"
#include "ui/window_action.h"

namespace kd::ui {

struct GlyphRun;

/// Identifies an input handler; usually the address of its state.
using Tag = const void*;

/// Which input a handler's area takes.
using InputKinds = uint8_t;
inline constexpr InputKinds InputPointer = 1;  // press, release, move, hover
inline constexpr InputKinds InputScroll = 2;   // wheel, and drags for scrolling
inline constexpr InputKinds InputFocus = 4;    // takes part in the Tab order

/// A path of straight and curved segments in pixels.
class Path {
 public:
  enum class Verb : uint8_t { Move, Line, Quad, Cube, Close };

  void MoveTo(Point p);
  void LineTo(Point p);
  void QuadTo(Point control, Point to);
  void CubeTo(Point control0, Point control1, Point to);
  void Close();

  const std::vector<Verb>& Verbs() const { return verbs_; }
  const std::vector<Point>& Points() const { return points_; }
  bool Empty() const { return verbs_.empty(); }

 private:
  std::vector<Verb> verbs_;
  std::vector<Point> points_;
  Point start_;
  Point pen_;
};

class OpList;

namespace ops {
struct PushTransform {
  Affine2D Transform;
};
struct AddTransform {
  Affine2D Transform;
};
struct PopTransform {};
struct ClipRectangle {
  Rect Bounds;
};
struct ClipRoundRect {
  Rect Bounds;
  float Radius = 0;
};
struct ClipPath {
  std::shared_ptr<const ui::Path> Path;
};
struct ClipStroke {
  std::shared_ptr<const ui::Path> Path;
  float Width = 0;
};
using ClipShape = std::variant<ClipRectangle, ClipRoundRect, ClipPath, ClipStroke>;
struct PushClip {
  ClipShape Shape;
};
struct PopClip {};
struct SetColor {
  ui::Color Color;
};
struct Paint {};
struct Text {
  std::shared_ptr<const GlyphRun> Run;
};
struct Input {
  ui::Tag Tag = nullptr;
  InputKinds Kinds = 0;
};
struct Action {
  WindowAction Action = 0;
};
struct SetCursor {
  ui::Cursor Cursor = Cursor::Default;
};
struct Invalidate {
  std::chrono::steady_clock::time_point At;
};
/// Starts a macro: the walk skips to End.
struct MacroBegin {
  size_t End = 0;
};
struct Call {
  const OpList* List = nullptr;
  size_t Begin = 0;
  size_t End = 0;
};
struct ClipboardWrite {
  std::string Type;
  std::string Text;
};
struct ClipboardRead {
  ui::Tag Tag = nullptr;
};
enum class TextInputState : uint8_t { Keep = 0, Close = 1, Open = 2 };
struct TextInput {
  TextInputState State = TextInputState::Keep;
};
struct InputHint {
  ui::Tag Tag = nullptr;
  uint8_t Hint = 0;
};
using Op = std::variant<PushTransform, AddTransform, PopTransform, PushClip, PopClip, SetColor,
                        Paint, Text, Input, Action, SetCursor, Invalidate, MacroBegin, Call,
                        ClipboardWrite, ClipboardRead, TextInput, InputHint>;
}  // namespace ops

/// Plays a recorded macro, or a whole list, at the transform in force.
class CallOp {
 public:
  CallOp() = default;
  void Add(OpList& ops) const;

 private:
  friend class OpList;
  friend class MacroRecording;
  friend CallOp WholeList(const OpList& list);
  CallOp(const OpList* list, size_t begin, size_t end) : list_(list), begin_(begin), end_(end) {}
  const OpList* list_ = nullptr;
  size_t begin_ = 0;
  size_t end_ = 0;
};

/// A call of every operation of `list` as it stands when the call is run.
CallOp WholeList(const OpList& list);

/// Records a macro until Stop; do not pop state pushed before Record while
/// recording. A recording dropped without Stop ends as if stopped.
class [[nodiscard]] MacroRecording {
 public:
  MacroRecording(MacroRecording&& other) noexcept;
  MacroRecording& operator=(MacroRecording&&) = delete;
  ~MacroRecording();
  CallOp Stop();

 private:
  friend class OpList;
  MacroRecording(OpList* ops, size_t begin) : ops_(ops), begin_(begin) {}
  OpList* ops_ = nullptr;
  size_t begin_ = 0;
};

/// Pops a pushed transform or clip once: by Pop, or when it goes out of scope.
class [[nodiscard]] StackGuard {
 public:
  StackGuard(StackGuard&& other) noexcept;
  StackGuard& operator=(StackGuard&&) = delete;
  ~StackGuard();
  void Pop();

 private:
  friend class OpList;
  StackGuard(OpList* ops, bool clip) : ops_(ops), clip_(clip) {}
  OpList* ops_ = nullptr;
  bool clip_ = false;
};

class OpList {
 public:
  OpList() = default;
  OpList(const OpList&) = delete;
  OpList& operator=(const OpList&) = delete;

  /// Discards every recorded operation.
  void Reset();

  MacroRecording Record();

  StackGuard PushTransform(const Affine2D& t);
  StackGuard PushOffset(ImagePoint offset);
  /// Applies t until the enclosing transform or macro call ends.
  void AddTransform(const Affine2D& t);
  void AddOffset(ImagePoint offset);

  StackGuard PushClipRect(ImageRect r);
  /// A rectangle with all four corners rounded to radius (pixels).
  StackGuard PushClipRoundRect(Rect r, float radius);
  /// The area of a filled path, by the non-zero rule.
  StackGuard PushClipPath(Path path);
  /// The area of a path's stroke of the given width, without caps or joins.
  StackGuard PushClipStroke(Path path, float width);

  void SetColor(Color c);
  /// Paints the area of the clip in force with the current colour; the whole
  /// target when no clip is in force.
  void Paint();
  /// Draws a shaped text run with the current colour.
  void AddText(std::shared_ptr<const GlyphRun> run);

  /// Makes the area of the clip in force an input area of the handler `tag`.
  void AddInput(Tag tag, InputKinds kinds);
  /// Makes the area of the clip in force carry window-action bits.
  void AddAction(WindowAction action);
  /// Asks for the cursor over the area of the clip in force.
  void AddCursor(Cursor cursor);
  /// Asks for a frame at `at`; the zero time point means at once.
  void AddInvalidate(std::chrono::steady_clock::time_point at = {});

  void AddClipboardWrite(std::string type, std::string text);
  /// Asks for the clipboard; the answer reaches `tag` as a ClipboardDataEvent.
  void AddClipboardRead(Tag tag);
  void AddTextInput(ops::TextInputState state);
  void AddInputHint(Tag tag, uint8_t hint);

  const std::vector<ops::Op>& Ops() const { return ops_; }

 private:
  friend class CallOp;
  friend class MacroRecording;
  friend class StackGuard;
  std::vector<ops::Op> ops_;
};

}  // namespace kd::ui
