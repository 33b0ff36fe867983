// op_walk.cpp - plays an OpList for its readers.
#include "ui/op_walk.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace kd::ui {

namespace {

// Deeper calls can only come from a list that calls itself.
constexpr int kMaxCallDepth = 64;

// A false that depends on T, so the static_assert below fires only for an op type left unhandled.
template <typename T>
constexpr bool kNotPlayed = false;

// State shared by nested Runs: the current transform, the saved transforms, the colour and the
// clip depth.
struct Walker {
  OpVisitor& visitor;
  Affine2D transform;
  std::vector<Affine2D> transforms;  // saved by each PushTransform
  Color color;
  int clipDepth = 0;

  void Run(const OpList& list, size_t begin, size_t end, int depth) {
    const auto& all = list.Ops();
    // Clamping turns WholeList's SIZE_MAX end into the list's length at walk time.
    end = std::min(end, all.size());
    // Pops inside a call never reach state pushed before it.
    const size_t transformBase = transforms.size();
    const int clipBase = clipDepth;
    for (size_t i = begin; i < end; ++i) {
      const ops::Op& op = all[i];
      if (auto* m = std::get_if<ops::MacroBegin>(&op)) {
        // A macro still being recorded (End 0) hides the rest of the list.
        if (m->End > i)
          i = m->End - 1;
        else
          i = end;
        continue;
      }
      std::visit(
          [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, ops::PushTransform>) {
              transforms.push_back(transform);
              // The current transform is saved before composing; AddTransform below composes
              // without saving, so it lasts until an enclosing pop or the end of the call.
              transform = transform.Mul(o.Transform);
            } else if constexpr (std::is_same_v<T, ops::AddTransform>) {
              transform = transform.Mul(o.Transform);
            } else if constexpr (std::is_same_v<T, ops::PopTransform>) {
              // Pops past this Run's base are ignored.
              if (transforms.size() > transformBase) {
                transform = transforms.back();
                transforms.pop_back();
              }
            } else if constexpr (std::is_same_v<T, ops::PushClip>) {
              visitor.PushClip(o.Shape, transform);
              ++clipDepth;
            } else if constexpr (std::is_same_v<T, ops::PopClip>) {
              if (clipDepth > clipBase) {
                visitor.PopClip();
                --clipDepth;
              }
            } else if constexpr (std::is_same_v<T, ops::SetColor>) {
              color = o.Color;
            } else if constexpr (std::is_same_v<T, ops::Paint>) {
              visitor.Paint(color);
            } else if constexpr (std::is_same_v<T, ops::Text>) {
              // A text op without a run is skipped.
              if (o.Run) visitor.Text(*o.Run, transform, color);
            } else if constexpr (std::is_same_v<T, ops::Input>) {
              visitor.Input(o);
            } else if constexpr (std::is_same_v<T, ops::Action>) {
              visitor.Action(o.Action);
            } else if constexpr (std::is_same_v<T, ops::SetCursor>) {
              visitor.Cursor(o.Cursor);
            } else if constexpr (std::is_same_v<T, ops::Invalidate>) {
              visitor.Invalidate(o.At);
            } else if constexpr (std::is_same_v<T, ops::Call>) {
              // Calls nested deeper than kMaxCallDepth, and calls without a list, are skipped.
              // Transform and colour are restored here, while clips and saved transforms are
              // restored at the end of the nested Run.
              if (o.List != nullptr && depth < kMaxCallDepth) {
                Affine2D saved = transform;
                Color savedColor = color;
                Run(*o.List, o.Begin, o.End, depth + 1);
                transform = saved;
                color = savedColor;
              }
            } else if constexpr (std::is_same_v<T, ops::ClipboardWrite>) {
              visitor.ClipboardWrite(o);
            } else if constexpr (std::is_same_v<T, ops::ClipboardRead>) {
              visitor.ClipboardRead(o.Tag);
            } else if constexpr (std::is_same_v<T, ops::TextInput>) {
              visitor.TextInput(o.State);
            } else if constexpr (std::is_same_v<T, ops::InputHint>) {
              visitor.InputHint(o);
            } else if constexpr (std::is_same_v<T, ops::MacroBegin>) {
              // Skipped above, with the body it records.
            } else {
              // A new op type must be played here, not silently dropped.
              static_assert(kNotPlayed<T>, "WalkOps does not play this op type");
            }
          },
          op);
    }
    // Clips this range pushed but never popped are popped here, and saved transforms are cut back
    // to the base, so a call cannot leak them to the caller.
    while (clipDepth > clipBase) {
      visitor.PopClip();
      --clipDepth;
    }
    transforms.resize(transformBase);
  }
};

}  // namespace

void WalkOps(const OpList& list, OpVisitor& visitor) {
  // The walk starts from a default transform and colour with no clips.
  Walker w{visitor, {}, {}, {}, 0};
  w.Run(list, 0, list.Ops().size(), 0);
}

}  // namespace kd::ui
