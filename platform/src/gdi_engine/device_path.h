// A path in device pixels as the GDI side hands it to a printer device: the
// figures of a shape or of a path bracket, each made of pieces of lines or
// Béziers. The engine turns it into a PATHOBJ (one batch per piece).
#pragma once

#include <windows.h>

#include <vector>

namespace platform::engine {

struct PathPiece {
  // The piece's first point begins a new figure; otherwise its points
  // continue from where the previous piece ended.
  bool startsFigure = false;
  // The points after the start are Bézier triples (control, control, end).
  bool beziers = false;
  // The figure is closed after this piece.
  bool closes = false;
  std::vector<POINTL> points;
};

using DevicePath = std::vector<PathPiece>;

}  // namespace platform::engine
