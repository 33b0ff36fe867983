// draw_icon.cpp - draws the program's icon with the toolkit and writes it as
// the embedded PNG and as the Windows icon file of the resources.
//
//   kd_draw_icon <out.png> <out.ico>
//
// The picture: a grey rounded square, a white disc holding a red play
// triangle, ringed by two curved arrows, one white and one red, in the light
// palette's greys and red. Every size is drawn from the same outlines.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "kdconverter/palette.h"
#include "ui/ops.h"
#include "ui/raster.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace kd {
namespace {

using ui::Point;

constexpr float kDesign = 256;  // outlines are laid out on this square

// A circular arc from angle a0 to a1 (radians, clockwise on screen) as cubics.
void arc(ui::Path& p, Point c, float r, float a0, float a1, bool move) {
  const int segments = int(std::ceil(std::abs(a1 - a0) / (std::numbers::pi_v<float> / 4)));
  const float step = (a1 - a0) / float(segments);
  const float k = 4.0f / 3.0f * std::tan(step / 4);
  auto at = [&](float a) { return Point{c.X + r * std::cos(a), c.Y + r * std::sin(a)}; };
  if (move) p.MoveTo(at(a0));
  for (int i = 0; i < segments; ++i) {
    const float s = a0 + step * float(i), e = s + step;
    const Point ps = at(s), pe = at(e);
    p.CubeTo({ps.X - k * r * std::sin(s), ps.Y + k * r * std::cos(s)},
             {pe.X + k * r * std::sin(e), pe.Y - k * r * std::cos(e)}, pe);
  }
}

void fillPath(ui::OpList& ops, ui::Path path, ui::Color color) {
  ui::StackGuard clip = ops.PushClipPath(std::move(path));
  ops.SetColor(color);
  ops.Paint();
}

// One curved arrow along the ring, its head at a1 pointing on clockwise.
void arrow(ui::OpList& ops, float a0, float a1, ui::Color color) {
  const Point c{128, 128};
  const float r = 96, width = 15, head = 20;
  // The band is filled as one outline, so it shows no seams between arcs.
  ui::Path band;
  arc(band, c, r + width / 2, a0, a1, true);
  band.LineTo({c.X + (r - width / 2) * std::cos(a1), c.Y + (r - width / 2) * std::sin(a1)});
  arc(band, c, r - width / 2, a1, a0, false);
  band.Close();
  fillPath(ops, std::move(band), color);
  const Point tip{c.X + r * std::cos(a1 + 0.2f), c.Y + r * std::sin(a1 + 0.2f)};
  const Point radial{std::cos(a1), std::sin(a1)};
  const Point base{c.X + r * radial.X, c.Y + r * radial.Y};
  ui::Path triangle;
  triangle.MoveTo({base.X + radial.X * head, base.Y + radial.Y * head});
  triangle.LineTo(tip);
  triangle.LineTo({base.X - radial.X * head, base.Y - radial.Y * head});
  triangle.Close();
  fillPath(ops, std::move(triangle), color);
}

ui::Image drawIcon(int size) {
  const app::Palette& pal = app::lightPalette;
  const ui::Color white = ui::Rgb(0xFFFFFF);
  ui::OpList ops;
  ui::StackGuard scale = ops.PushTransform(
      ui::Affine2D::Scale({0, 0}, {float(size) / kDesign, float(size) / kDesign}));
  {
    ui::StackGuard clip = ops.PushClipRoundRect({{8, 8}, {248, 248}}, 52);
    ops.SetColor(pal.Toolbar);
    ops.Paint();
  }
  constexpr float pi = std::numbers::pi_v<float>;
  arrow(ops, pi * 0.80f, pi * 1.70f, white);
  arrow(ops, pi * -0.20f, pi * 0.70f, pal.Primary);
  ui::Path disc;
  arc(disc, {128, 128}, 66, 0, 2 * pi, true);
  disc.Close();
  fillPath(ops, std::move(disc), white);
  ui::Path play;
  play.MoveTo({110, 92});
  play.LineTo({162, 128});
  play.LineTo({110, 164});
  play.Close();
  fillPath(ops, std::move(play), pal.Primary);
  scale.Pop();
  ui::Image img;
  ui::Rasterizer().Render(ops, {size, size}, ui::Color{0, 0, 0, 0}, img);
  return img;
}

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

void putBE32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}

std::string chunk(const std::string& type, const std::string& data) {
  std::string out;
  putBE32(out, uint32_t(data.size()));
  const std::string body = type + data;
  out += body;
  putBE32(out, crc32(body));
  return out;
}

// The PNG of the image, with its physical pixel size (96 dpi) and a text
// chunk naming the program that drew it, after the header chunk.
std::string encodePNG(const ui::Image& img) {
  int len = 0;
  unsigned char* raw =
      stbi_write_png_to_mem(img.Pixels.data(), img.Width * 4, img.Width, img.Height, 4, &len);
  if (raw == nullptr) return {};
  std::string png(reinterpret_cast<char*>(raw), size_t(len));
  STBIW_FREE(raw);
  const size_t afterHeader = 8 + 8 + 13 + 4;
  std::string phys;
  putBE32(phys, 3780);  // pixels per metre: 96 dpi
  putBE32(phys, 3780);
  phys += char(1);
  const std::string text =
      std::string("Software") + '\0' + "kd_draw_icon (KADMIRA Video Converter)";
  png.insert(afterHeader, chunk("pHYs", phys) + chunk("tEXt", text));
  return png;
}

void putLE16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}
void putLE32(std::string& out, uint32_t v) {
  putLE16(out, uint16_t(v & 0xFFFF));
  putLE16(out, uint16_t(v >> 16));
}

// An icon file whose entries are PNG images, one per size.
std::string encodeICO(const std::vector<std::string>& pngs, const std::vector<int>& sizes) {
  std::string out;
  putLE16(out, 0);
  putLE16(out, 1);  // icon
  putLE16(out, uint16_t(pngs.size()));
  uint32_t offset = uint32_t(6 + 16 * pngs.size());
  for (size_t i = 0; i < pngs.size(); ++i) {
    out += char(sizes[i] >= 256 ? 0 : sizes[i]);
    out += char(sizes[i] >= 256 ? 0 : sizes[i]);
    out += char(0);  // no palette
    out += char(0);
    putLE16(out, 1);   // planes
    putLE16(out, 32);  // bits per pixel
    putLE32(out, uint32_t(pngs[i].size()));
    putLE32(out, offset);
    offset += uint32_t(pngs[i].size());
  }
  for (const std::string& png : pngs) out += png;
  return out;
}

bool writeFile(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace
}  // namespace kd

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <out.png> <out.ico>\n", argv[0]);
    return 2;
  }
  const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
  std::vector<std::string> pngs;
  for (int s : sizes) pngs.push_back(kd::encodePNG(kd::drawIcon(s)));
  if (!kd::writeFile(argv[1], pngs.back()) || !kd::writeFile(argv[2], kd::encodeICO(pngs, sizes))) {
    std::fprintf(stderr, "cannot write the icon files\n");
    return 1;
  }
  return 0;
}
