// new_context.h - the layout context of one frame.
#pragma once

#include "shell/events.h"
#include "ui/layout.h"
#include "ui/ops.h"

namespace kd::shell {

/// Empties `list` and returns the frame's LayoutContext: both constraints the
/// client size less the insets (an offset is recorded when any inset is set),
/// the frame's metric, time and input source, and `list` to record into.
ui::LayoutContext NewContext(ui::OpList& list, const FrameEvent& e);

}  // namespace kd::shell
