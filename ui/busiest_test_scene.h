// busiest_test_scene.h - the converter's busiest screen, for tests and
// benchmarks: toolbar, column header, 13 rows of three labels and the open
// menu over a scrim, with a clickable for every button, row and menu entry.
#pragma once

#include <string>
#include <vector>

#include "ui/button.h"
#include "ui/flex.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/scrollbar.h"
#include "ui/stack.h"
#include "ui/theme.h"

namespace kd::ui {

// The screen lays out anew on every call, while the clickables and list keep their state between
// frames.
struct BusiestScreen {
  Theme theme = NewTheme(std::make_shared<Shaper>(BuiltinCollection()));
  Clickable start, add, clear, menu, minimize, close, scrim;
  // One clickable per list row; the list below asks for 13 rows and indexes this vector directly.
  std::vector<Clickable> rows{13};
  std::vector<Clickable> entries{15};
  List list;

  // The guard pops the clip at scope end, so it does not reach later drawing.
  void Rect(LayoutContext& ctx, ImagePoint size, Color c) {
    StackGuard clip = ctx.Ops->PushClipRect({{0, 0}, size});
    ctx.Ops->SetColor(c);
    ctx.Ops->Paint();
  }

  // The context is taken by value, so the label's changes stay local; MaxLines = 1 keeps each
  // label to a single line.
  Dimensions Text(LayoutContext ctx, const std::string& text, float size, Color c,
                  TextAlignment align = TextAlignment::Start, bool bold = false) {
    LabelStyle l = MakeLabel(theme, size, text);
    l.Color = c;
    l.Alignment = align;
    l.MaxLines = 1;
    if (bold) l.Font.Weight = FontWeight::Bold;
    return l.Layout(ctx);
  }

  FlexChild Button(Clickable& c, const char* text, Color bg, Color fg) {
    // The lambda keeps a reference to `c` and a pointer to `text`, so both must live until the
    // flex lays it out; members and literals do.
    return Rigid([&, text, bg, fg](LayoutContext ctx) {
      ButtonStyle b = MakeButton(theme, c, text);
      b.Background = bg;
      b.Color = fg;
      b.CornerRadius = 6;
      b.TextSize = 14;
      b.Inset = {6, 6, 12, 12};
      return b.Layout(ctx);
    });
  }

  Dimensions Toolbar(LayoutContext ctx) {
    const int h = ctx.Dp(48);
    // Equal minimum and maximum fix the bar at 48 dp.
    ctx.Constraints.Min.Y = ctx.Constraints.Max.Y = h;
    // The background is painted before the content, so the buttons lie on top of it.
    Rect(ctx, {ctx.Constraints.Max.X, h}, Rgb(0x1E3A5F));
    return Inset{7, 7, 10, 10}.Layout(ctx, [&](LayoutContext c) {
      auto space = [](float w) {
        return Rigid([w](LayoutContext s) { return Spacer{w, 0}.Layout(s); });
      };
      return Flex{Axis::Horizontal, Spacing::End, Alignment::Middle}.Layout(
          c, {Button(start, "Пуск", Rgb(0x2563EB), Rgb(0xFFFFFF)), space(8),
              Button(add, "Добавить файлы", Rgb(0xFFFFFF), Rgb(0x111827)), space(8),
              Button(clear, "Очистить список", Rgb(0xFFFFFF), Rgb(0x111827)),
              Flexed(1,
                     [](LayoutContext g) {
                       // This flexed child takes the whole remaining width and draws nothing,
                       // pushing the last button to the far end.
                       return Dimensions{g.Constraints.Min, 0};
                     }),
              Button(menu, "Меню", Rgb(0xFFFFFF), Rgb(0x111827))});
    });
  }

  Dimensions Cells(LayoutContext ctx, const std::string& a, const std::string& b,
                   const std::string& c, Color color, bool bold) {
    return Inset{0, 0, 14, 14}.Layout(ctx, [&](LayoutContext in) {
      // The weights 0.56, 0.22 and 0.22 sum to one and share the inset row's width; the first
      // column starts at the left, and the other two align to their end.
      return Flex{Axis::Horizontal, Spacing::End, Alignment::Middle}.Layout(
          in, {Flexed(0.56f,
                      [&](LayoutContext x) {
                        return Text(x, a, 13.5, color, TextAlignment::Start, bold);
                      }),
               Flexed(0.22f,
                      [&](LayoutContext x) {
                        return Text(x, b, 13.5, color, TextAlignment::End, bold);
                      }),
               Flexed(0.22f, [&](LayoutContext x) {
                 return Text(x, c, 13.5, color, TextAlignment::End, bold);
               })});
    });
  }

  Dimensions Body(LayoutContext ctx) {
    // The white fill covers the whole body first, and the header and rows paint over it.
    Rect(ctx, ctx.Constraints.Max, Rgb(0xFFFFFF));
    return Flex{Axis::Vertical}.Layout(
        ctx, {Rigid([&](LayoutContext c) {
                // The header is fixed at 30 dp on a grey band, with bold grey titles centred in
                // it.
                const int h = c.Dp(30);
                c.Constraints.Min.Y = c.Constraints.Max.Y = h;
                Rect(c, {c.Constraints.Max.X, h}, Rgb(0xF3F4F6));
                return Center(c, [&](LayoutContext in) {
                  return Cells(in, "Имя файла", "Размер", "Состояние", Rgb(0x6B7280), true);
                });
              }),
              Flexed(1, [&](LayoutContext c) {
                return MakeList(theme, list).Layout(c, 13, [&](LayoutContext rc, int i) {
                  return rows[i].Layout(rc, [&, i](LayoutContext r) {
                    // Full width makes each row's click area and background span the list, and
                    // every row is at least 34 dp tall.
                    r.Constraints.Min.X = r.Constraints.Max.X;
                    r.Constraints.Min.Y = r.Dp(34);
                    // Odd rows get the faint grey, even rows white; the band is 34 dp whatever
                    // height the row ends up with.
                    Rect(r, {r.Constraints.Max.X, r.Dp(34)}, i % 2 ? Rgb(0xF9FAFB) : Rgb(0xFFFFFF));
                    return Center(r, [&, i](LayoutContext in) {
                      return Cells(in, "Канал_0" + std::to_string(i) + "_запись_2026-07-21.h264",
                                   "1.4 ГБ", "Готово", Rgb(0x111827), false);
                    });
                  });
                });
              })});
  }

  Dimensions Menu(LayoutContext ctx) {
    const ImagePoint max = ctx.Constraints.Max;
    // The scrim dims the whole area and claims all of it for input; it is laid out before the
    // menu, so the entries' areas follow it.
    scrim.Layout(ctx, [&](LayoutContext c) {
      c.Ops->SetColor({0, 0, 0, 48});
      c.Ops->Paint();
      return Dimensions{c.Constraints.Max, 0};
    });
    const int w = ctx.Dp(230);
    // The panel is 230 dp wide, set 10 dp in from the right edge and 52 dp down; this offset stays
    // pushed until the method returns.
    StackGuard at = ctx.Ops->PushOffset({max.X - w - ctx.Dp(10), ctx.Dp(52)});
    ctx.Constraints = {{w, 0}, {w, max.Y}};
    // The entries are recorded first, so the panel's height is known before its border and fill
    // are painted under them.
    auto rec = ctx.Ops->Record();
    std::vector<FlexChild> items;
    for (int i = 0; i < 15; ++i) {
      // `i` is captured by value, so each child keeps its own entry.
      items.push_back(Rigid([&, i](LayoutContext c) {
        return entries[i].Layout(c, [&, i](LayoutContext e) {
          // Full width lets the hover tint span the whole panel.
          e.Constraints.Min.X = e.Constraints.Max.X;
          // The entry under the pointer is tinted behind its text.
          auto text = e.Ops->Record();
          Dimensions d = Inset{7, 7, 12, 12}.Layout(e, [&, i](LayoutContext t) {
            // Entries 0, 4, 8 and 12 take the bullet prefix; the rest take the plain one.
            return Text(t, (i % 4 ? "  Пункт меню " : "• Выбрано ") + std::to_string(i), 13.5,
                        Rgb(0x111827));
          });
          // The text is replayed after the tint, so it draws above it.
          CallOp call = text.Stop();
          if (entries[i].Hovered()) {
            StackGuard tint = e.Ops->PushClipRoundRect({{0, 0}, ToPoint(d.Size)}, 4);
            e.Ops->SetColor(Rgb(0xE5E7EB));
            e.Ops->Paint();
          }
          call.Add(*e.Ops);
          return d;
        });
      }));
    }
    Dimensions body = Inset{6, 6, 0, 0}.Layout(
        ctx, [&](LayoutContext c) { return Flex{Axis::Vertical}.Layout(c, items); });
    CallOp call = rec.Stop();
    {
      // A grey round rect of radius 8 fills the panel; the white one of radius 7 below, inset by
      // one pixel, leaves a one-pixel border.
      StackGuard c = ctx.Ops->PushClipRoundRect({{0, 0}, ToPoint(ImagePoint{w, body.Size.Y})}, 8);
      ctx.Ops->SetColor(Rgb(0xD1D5DB));
      ctx.Ops->Paint();
    }
    // This offset stays pushed through the replay below, so the entries also land one pixel right
    // and down.
    StackGuard inner = ctx.Ops->PushOffset({1, 1});
    {
      StackGuard c =
          ctx.Ops->PushClipRoundRect({{0, 0}, ToPoint(ImagePoint{w - 2, body.Size.Y - 2})}, 7);
      ctx.Ops->SetColor(Rgb(0xFFFFFF));
      ctx.Ops->Paint();
    }
    call.Add(*ctx.Ops);
    // The full size makes the stacked menu layer cover the whole screen.
    return {max, 0};
  }

  void Layout(LayoutContext ctx) {
    // The menu is stacked after the expanded base, so it is drawn above the toolbar and list.
    Stack{}.Layout(ctx, {Expanded([&](LayoutContext c) {
                           return Flex{Axis::Vertical}.Layout(
                               c, {Rigid([&](LayoutContext t) { return Toolbar(t); }),
                                   Flexed(1, [&](LayoutContext b) { return Body(b); })});
                         }),
                         Stacked([&](LayoutContext c) { return Menu(c); })});
  }
};

}  // namespace kd::ui
