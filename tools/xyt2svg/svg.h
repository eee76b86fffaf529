// Drawing strokes as an SVG document.
#pragma once

#include <string>

#include "vertex_file.h"

namespace xyt2svg {

// The whole SVG document: one polyline a stroke, the y axis pointing up as on
// a plotter, the view box fitted around the drawing with a small margin, and
// lines as thin at every drawing size: about 1.5 pixels wide in a picture
// 800 pixels on its longest side.
std::string svg_document(const drawing& picture);

}  // namespace xyt2svg
