// file_list_view.cpp - everything under the toolbar: the column header and
// the rows of the file list, or the hint while the list is empty.
#include "kdconverter/draw.h"
#include "kdconverter/text.h"
#include "kdconverter/ui_state.h"
#include "ui/flex.h"
#include "ui/scrollbar.h"

namespace kd::app {

// Each of the four statuses has its own colour; a value outside them gets the dim foreground from
// the final return.
ui::Color statusColor(const Palette& pal, FileStatus status) {
  switch (status) {
    case StatusWaiting:
      return pal.Waiting;
    case StatusConverting:
      return pal.Primary;
    case StatusDone:
      return pal.Success;
    case StatusError:
      return pal.Error;
  }
  return pal.FgDim;
}

ui::Dimensions UI::layoutList(ui::LayoutContext ctx, const texts& t) {
  // The whole area is painted first, so whatever the header and body leave uncovered still shows
  // the surface colour.
  drawRect(ctx, pal.Surface, ctx.Constraints.Max.X, ctx.Constraints.Max.Y);
  auto body = [&](ui::LayoutContext c) {
    // With no files the hint replaces the list entirely, so the list is never laid out with zero
    // rows.
    if (files.empty()) return layoutEmpty(c, t);
    return ui::MakeList(th, list).Layout(
        c, int(files.size()), [&](ui::LayoutContext rc, int i) { return layoutRow(rc, i, t); });
  };
  // The header is rigid at its own height, and the list or hint takes all the height left.
  return ui::Flex{ui::Axis::Vertical}.Layout(
      ctx,
      {ui::Rigid([&](ui::LayoutContext c) { return layoutColumns(c, t); }), ui::Flexed(1, body)});
}

ui::Dimensions UI::layoutColumns(ui::LayoutContext ctx, const texts& t) {
  const int h = ctx.Dp(30);
  const int w = ctx.Constraints.Max.X;
  // The header is fixed at 30 dp tall and spans the full width.
  ctx.Constraints.Min.Y = ctx.Constraints.Max.Y = h;
  ctx.Constraints.Min.X = w;
  drawRect(ctx, pal.SurfaceAlt, w, h);
  {
    // The line stays one pixel at every scale.
    ui::StackGuard down = ctx.Ops->PushOffset({0, h - 1});
    // At the h - 1 offset this 1-px rect is the header's last pixel row; the inner scope pops the
    // offset before the labels are centred.
    drawRect(ctx, pal.Border, w, 1);
  }
  ui::Center(ctx, [&](ui::LayoutContext c) {
    c.Constraints.Min.X = w;
    // The header uses the same insets and the same 0.56/0.22/0.22 weights as rowContentStatus,
    // which keeps each label over its column.
    return rowContent(c, t[TextSlot::FileNameColumn], t[TextSlot::SizeColumn],
                      t[TextSlot::StatusColumn], pal.FgDim, true);
  });
  // The header reports exactly w by h, whatever size the labels take.
  return {{w, h}};
}

ui::Dimensions UI::rowContent(ui::LayoutContext ctx, std::string_view first,
                              std::string_view second, std::string_view third, ui::Color color,
                              bool bold) {
  return ui::Inset{0, 0, 14, 14}.Layout(ctx, [&](ui::LayoutContext c) {
    return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
        c, {ui::Flexed(0.56f,
                       [&](ui::LayoutContext cc) {
                         return cell(cc, first, color, bold, ui::TextAlignment::Start);
                       }),
            ui::Flexed(0.22f,
                       [&](ui::LayoutContext cc) {
                         return cell(cc, second, color, bold, ui::TextAlignment::End);
                       }),
            ui::Flexed(0.22f, [&](ui::LayoutContext cc) {
              return cell(cc, third, color, bold, ui::TextAlignment::End);
            })});
  });
}

ui::Dimensions UI::layoutRow(ui::LayoutContext ctx, int index, const texts& t) {
  // The index comes from the list, which is laid out for files.size() rows.
  FileItem& item = files[size_t(index)];
  return item.click.Layout(ctx, [&](ui::LayoutContext c) {
    const int w = c.Constraints.Max.X;
    // A row is at least 34 dp tall, and it can grow for the error message.
    const int h = c.Dp(34);
    c.Constraints.Min.X = w;
    c.Constraints.Min.Y = h;
    // A selected failed row tells why on lines of its own under the cells,
    // so its name stays readable; the row grows to hold the whole text.
    ui::CallOp why;
    // This stays 0 unless the row is selected, has failed, and has a non-empty message after
    // oneLine.
    int whyHeight = 0;
    if (index == selected && item.Status == StatusError) {
      const std::string msg = oneLine(item.ErrMsg);
      if (!msg.empty()) {
        ui::LayoutContext e = c;
        e.Constraints.Min = {};
        // Clearing Min and capping Max.X at the row width lets the message wrap and take only its
        // natural height.
        e.Constraints.Max.X = w;
        // The message is recorded, not drawn, so its height is known before the background is
        // painted. It is replayed below the cells: with h = 34 and a 20-px message, the background
        // is 54 tall and the message starts at y = 34.
        auto macro = e.Ops->Record();
        whyHeight =
            ui::Inset{0, 9, 30, 14}
                .Layout(e,
                        [&](ui::LayoutContext l) {
                          return text(l, msg, 12.5f, pal.Error, false, ui::TextAlignment::Start);
                        })
                .Size.Y;
        why = macro.Stop();
      }
    }
    // Rows alternate colours by index parity, and the selection colour overrides both.
    ui::Color bg = index % 2 == 0 ? pal.Surface : pal.SurfaceAlt;
    if (index == selected) bg = pal.Selection;
    // The background goes down before the cells so they paint over it; its height already includes
    // the message.
    drawRect(c, bg, w, h + whyHeight);
    const ui::Color status = statusColor(pal, item.Status);
    ui::Dimensions d = ui::Center(c, [&](ui::LayoutContext cc) {
      cc.Constraints.Min.X = w;
      return rowContentStatus(cc, index, item, status, t);
    });
    // If the cells come out taller than 34 dp, the message starts below them.
    const int top = std::max(h, d.Size.Y);
    if (whyHeight > 0) {
      ui::StackGuard below = c.Ops->PushOffset({0, top});
      why.Add(*c.Ops);
    }
    // The reported height counts the cells' band plus the message, so the list places the next row
    // after both.
    return ui::Dimensions{{w, top + whyHeight}};
  });
}

ui::Dimensions UI::rowContentStatus(ui::LayoutContext ctx, int index, FileItem& item,
                                    ui::Color status, const texts& t) {
  auto deleteSlot = [&](ui::LayoutContext c) {
    // The 8-dp slot is reserved in every row, so names line up whether or not the row is selected.
    const int s = c.Dp(8);
    if (index != selected) return ui::Dimensions{{s, s}};
    // Only the selected row shows the single shared delete button.
    return deleteBtn.Layout(c, [&](ui::LayoutContext b) {
      b.Constraints = ui::Constraints::Exact({s, s});
      if (deleteBtn.Hovered() || deleteBtn.Focused())
        fillRoundRect(b, s, s, float(s / 2), pal.Error);
      drawCross(b, pal.Error, s, s);
      return ui::Dimensions{{s, s}};
    });
  };
  // These strings live outside the layout lambdas because the cells take views of them by
  // reference while the layout runs.
  const std::string size = humanSize(item.Size);
  const std::string_view state = item.statusText(t);
  return ui::Inset{0, 0, 14, 14}.Layout(ctx, [&](ui::LayoutContext c) {
    return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End, ui::Alignment::Middle}.Layout(
        c, {ui::Flexed(0.56f,
                       [&](ui::LayoutContext cc) {
                         return ui::Flex{ui::Axis::Horizontal, ui::Spacing::End,
                                         ui::Alignment::Middle}
                             .Layout(cc, {ui::Rigid(deleteSlot), ui::Rigid([](ui::LayoutContext g) {
                                            return ui::Spacer{8, 0}.Layout(g);
                                          }),
                                          ui::Flexed(1, [&](ui::LayoutContext n) {
                                            return cell(n, item.Name, pal.Fg, false,
                                                        ui::TextAlignment::Start);
                                          })});
                       }),
            ui::Flexed(0.22f,
                       [&](ui::LayoutContext cc) {
                         return cell(cc, size, pal.FgDim, false, ui::TextAlignment::End);
                       }),
            ui::Flexed(0.22f, [&](ui::LayoutContext cc) {
              return cell(cc, state, status, false, ui::TextAlignment::End);
            })});
  });
}

ui::Dimensions UI::cell(ui::LayoutContext ctx, std::string_view s, ui::Color color, bool bold,
                        ui::TextAlignment alignment) {
  return text(ctx, s, 13.5f, color, bold, alignment, 1);
}

ui::Dimensions UI::layoutEmpty(ui::LayoutContext ctx, const texts& t) {
  // Setting Min to Max makes the hint area fill the whole body, so Center centres the text in the
  // full space.
  ctx.Constraints.Min = ctx.Constraints.Max;
  return ui::Center(ctx, [&](ui::LayoutContext c) {
    return ui::Inset{0, 0, 40, 40}.Layout(c, [&](ui::LayoutContext l) {
      // The text block is given the full inset width, so Middle alignment centres each line across
      // the view.
      l.Constraints.Min.X = l.Constraints.Max.X;
      return text(l, t[TextSlot::EmptyListHint], 14, pal.FgDim, false, ui::TextAlignment::Middle);
    });
  });
}

}  // namespace kd::app
