// Choice of the tetrahedron inside a cube cell for tetrahedral interpolation,
// shared by the grid builder (floating point) and the converter (12-bit
// integer weights). Corners are numbered r * 4 + g * 2 + b, 1 being the upper
// side of an axis; the result is w0 x corner 0 + w1 x corner k1 + w2 x corner k2
// + w3 x corner 7, the weights summing to `one`.
#pragma once

template <class T>
struct IccTetrahedron {
  int k1;
  int k2;
  T w0;
  T w1;
  T w2;
  T w3;
};

template <class T>
inline IccTetrahedron<T> IccChooseTetrahedron(T fr, T fg, T fb, T one) {
  if (fr >= fg && fg >= fb) return {4, 6, one - fr, fr - fg, fg - fb, fb};
  if (fr >= fb && fb >= fg) return {4, 5, one - fr, fr - fb, fb - fg, fg};
  if (fb >= fr && fr >= fg) return {1, 5, one - fb, fb - fr, fr - fg, fg};
  if (fg >= fr && fr >= fb) return {2, 6, one - fg, fg - fr, fr - fb, fb};
  if (fg >= fb && fb >= fr) return {2, 3, one - fg, fg - fb, fb - fr, fr};
  return {1, 3, one - fb, fb - fg, fg - fr, fr};
}
