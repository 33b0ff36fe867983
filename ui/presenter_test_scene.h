// presenter_test_scene.h - what the presenter tests draw: a plain rectangle
// under a translucent rounded one, so edges, blending and sRGB all show.
#pragma once

#include "ui/ops.h"

namespace kd::ui {

inline void PresenterScene(OpList& ops) {
  ops.SetColor(Rgb(0x204080));
  {
    StackGuard c = ops.PushClipRect({{4, 4}, {60, 20}});
    ops.Paint();
  }
  StackGuard c = ops.PushClipRoundRect({{10, 12}, {50, 44}}, 9);
  ops.SetColor({0xE0, 0x30, 0x20, 160});
  ops.Paint();
}

}  // namespace kd::ui
