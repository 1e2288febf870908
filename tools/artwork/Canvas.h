// A small painting surface for the artwork generator: shapes given as inside-tests, filled with
// 4 x 4 supersampling, lettering from the pixel alphabet, and 24-bit BMP output.
//
// Pixels keep a colour and a coverage. A picture written "keyed" turns pixels that are less than
// half covered into the sprite key colour RGB(255, 0, 128) and writes the others at full strength,
// so no key-coloured fringe appears at transparent edges; an opaque picture is written over black.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Rgb {
  float r = 0, g = 0, b = 0;
};

// 0xRRGGBB as a colour.
Rgb hex(unsigned value);
// The colour between a and b at t (0 = a, 1 = b).
Rgb mix(Rgb a, Rgb b, float t);

// A region of the plane: true for points inside it (pixel centres are at +0.5).
using Shape = std::function<bool(float x, float y)>;
// A colour that may vary over the plane.
using Paint = std::function<Rgb(float x, float y)>;

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry, float degrees = 0);
Shape ring(float cx, float cy, float inner, float outer);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape polygon(std::vector<std::pair<float, float>> points);
// A thick line with round ends.
Shape segment(float x0, float y0, float x1, float y1, float width);
// A star of n points between the two radii, first point at `degrees` (0 = straight up).
Shape star(float cx, float cy, int n, float outer, float inner, float degrees = 0);
Shape heart(float cx, float cy, float size);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
// The shape rotated by `degrees` about (cx, cy).
Shape rotate(Shape shape, float cx, float cy, float degrees);

Paint solid(Rgb colour);
// Top-to-bottom blend from `top` at y0 to `bottom` at y1.
Paint verticalGradient(Rgb top, Rgb bottom, float y0, float y1);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return w; }
  int height() const { return h; }

  void fill(const Shape& shape, const Paint& paint, float opacity = 1);
  void fill(const Shape& shape, Rgb colour, float opacity = 1) { fill(shape, solid(colour), opacity); }
  // Lettering: each font pixel becomes a scaleX x scaleY block; characters advance by
  // (5 + spacing) x scaleX. An outline of one block (or a shadow offset) is painted first.
  void text(const std::string& line, float x, float y, int scaleX, int scaleY, const Paint& paint);
  void textOutline(const std::string& line, float x, float y, int scaleX, int scaleY, Rgb colour, int thickness = 1);
  void textShadow(const std::string& line, float x, float y, int scaleX, int scaleY, Rgb colour, int dx, int dy);
  // Width in pixels of a line of lettering at scaleX.
  static int textWidth(const std::string& line, int scaleX, int spacing = 1);

  // The colour (0xRRGGBB) the BMP holds at (x, y): the key colour for a mostly uncovered pixel of
  // a keyed picture.
  unsigned pixel(int x, int y, bool keyed) const;
  // Writes a 24-bit BMP; false when the file cannot be written.
  bool writeBmp(const std::string& path, bool keyed) const;

  int spacing = 1;

 private:
  void forEachFontBlock(const std::string& line, float x, float y, int scaleX, int scaleY,
                        const std::function<void(int, int, int, int)>& block) const;
  void paintPixel(int x, int y, Rgb colour, float coverage);

  int w;
  int h;
  std::vector<Rgb> colours;  // premultiplied by coverage
  std::vector<float> coverage;
};
