// coverage.cpp - signed-area accumulation of polygon edges.
//
// Coordinates are taken relative to the region's corner however little of it
// is wanted, and a row's running sum always starts at the region's left edge:
// float sums depend on their order and origin, and a window of the mask must
// hold exactly the bytes of the whole.
#include "ui/coverage.h"

#include <algorithm>
#include <cmath>

namespace kd::ui {

namespace {

class Accumulator {
 public:
  // Rows rowLo..rowHi and columns 0..width of the region are kept.
  Accumulator(int width, int rowLo, int rowHi, std::vector<float>& acc)
      : width_(width), rowLo_(rowLo), rowHi_(rowHi), acc_(acc) {
    acc_.assign(size_t(width + 2) * (rowHi - rowLo), 0.0f);
  }

  const float* Row(int row) const { return &acc_[size_t(row - rowLo_) * (width_ + 2)]; }

  // Adds one edge, in region coordinates.
  void Line(Point p0, Point p1) {
    if (p0.Y == p1.Y) return;
    float dir = 1;
    if (p0.Y > p1.Y) {
      std::swap(p0, p1);
      dir = -1;
    }
    // Rows outside the kept ones take no part; within them the clamp changes
    // no piece, as every row is cut at its own bounds below.
    float y0 = std::max(p0.Y, float(rowLo_)), y1 = std::min(p1.Y, float(rowHi_));
    if (y0 >= y1) return;
    const float dxdy = (p1.X - p0.X) / (p1.Y - p0.Y);
    int row = int(std::floor(y0));
    for (; row < rowHi_ && float(row) < y1; ++row) {
      float ya = std::max(y0, float(row)), yb = std::min(y1, float(row + 1));
      if (ya >= yb) continue;
      float xa = p0.X + (ya - p0.Y) * dxdy, xb = p0.X + (yb - p0.Y) * dxdy;
      Span(row, xa, xb, yb - ya, dir);
    }
  }

  // One row's piece of an edge, of height h, running between xa and xb.
  void Span(int row, float xa, float xb, float h, float dir) {
    float* acc = &acc_[size_t(row - rowLo_) * (width_ + 2)];
    const float maxX = float(width_);
    float lo = std::min(xa, xb), hi = std::max(xa, xb);
    // Clamping x keeps the winding for the pixels inside: what lies left of
    // the region covers it whole, what lies right covers nothing in it. A
    // narrower width only moves what lands right of the kept columns.
    if (hi - lo < 1e-6f) {
      float x = std::clamp(lo, 0.0f, maxX);
      Cell(acc, x, x, h * dir);
      return;
    }
    const float total = hi - lo;
    if (lo < 0) Cell(acc, 0, 0, h * (std::min(hi, 0.0f) - lo) / total * dir);
    if (hi > maxX) Cell(acc, maxX, maxX, h * (hi - std::max(lo, maxX)) / total * dir);
    float x0 = std::clamp(lo, 0.0f, maxX), x1 = std::clamp(hi, 0.0f, maxX);
    int c0 = int(std::floor(x0)), c1 = int(std::ceil(x1));
    for (int c = c0; c < c1; ++c) {
      float sa = std::max(x0, float(c)), sb = std::min(x1, float(c + 1));
      if (sb <= sa) continue;
      Cell(acc, sa, sb, h * (sb - sa) / total * dir);
    }
  }

  // A piece within one cell, from x = a to b, of height h.
  static void Cell(float* acc, float a, float b, float h) {
    int c = int(std::floor(std::min(a, b)));
    float mid = (a + b) / 2 - float(c);
    if (mid > 1) mid = 1;  // a vertical piece at a cell's right edge
    acc[c] += h * (1 - mid);
    acc[c + 1] += h * mid;
  }

 private:
  int width_;
  int rowLo_;
  int rowHi_;
  std::vector<float>& acc_;
};

}  // namespace

void Rasterize(const Polygons& polygons, ImageRect region, Mask& out, std::vector<float>& scratch) {
  RasterizeWindow(polygons, region, region, out, scratch);
}

void RasterizeWindow(const Polygons& polygons, ImageRect region, ImageRect window, Mask& out,
                     std::vector<float>& scratch) {
  out.Bounds = window;
  const int w = std::max(0, window.Dx()), h = std::max(0, window.Dy());
  out.Cov.assign(size_t(w) * h, 0);
  if (w == 0 || h == 0) return;
  const int left = window.Min.X - region.Min.X, top = window.Min.Y - region.Min.Y;
  const int width = left + w;
  Accumulator acc(width, top, top + h, scratch);
  const Point origin = ToPoint(region.Min);
  for (const auto& contour : polygons.Contours) {
    const size_t n = contour.size();
    for (size_t i = 0; i < n; ++i) {
      acc.Line(contour[i] - origin, contour[(i + 1) % n] - origin);
    }
  }
  for (int y = 0; y < h; ++y) {
    const float* row = acc.Row(top + y);
    uint8_t* cov = &out.Cov[size_t(y) * w];
    float sum = 0;
    for (int x = 0; x < width; ++x) {
      sum += row[x];
      if (x < left) continue;
      float a = std::min(1.0f, std::fabs(sum));
      cov[x - left] = uint8_t(a * 255.0f + 0.5f);
    }
  }
}

}  // namespace kd::ui
