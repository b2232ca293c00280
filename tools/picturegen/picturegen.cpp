// picturegen: the bitmaps of the resource file, drawn at build time from a
// text description of vector shapes, so that no binary picture is checked in.
// The output is the same bytes on every machine: nothing depends on the
// clock, the locale or the host.
//
//   picturegen --ids resource_ids.h --out DIR [--rc FILE] [--ddds FILE] [--dib] [--mark] DESCRIPTION...
//
// Each picture of the descriptions (read in turn, each with its own drawings) becomes DIR/<name>.bmp (the name is its
// IDB_ name without "IDB_", in lower case); --dib also writes <name>.dib, the
// same bitmap without its file header; --rc writes a resource-script fragment
// naming every picture as a BITMAP resource (an icon as an ICON resource).
// --ddds writes every picture as a model database `data` record (dddc's
// source form) numbered by its id, the packed DIB as payload and its width
// and height as the record's two values: the model's own pictures are kept
// in its source this way.
// --mark is for test fixtures only: it sets the top-left pixel of every
// picture to RGB(number >> 8, number & 0xFF, 0xA5), so that a test can tell
// which bitmap a control shows. The shipped pictures are made without it.
//
// The description:
//
//   # a comment (a whole line)
//   define NAME                      a drawing used by `use`; $1 to $9 in its
//     ...                            lines are the arguments of the `use`
//   end
//   picture IDB_NAME WIDTH HEIGHT BITS [colours N]
//   icon IDI_NAME WIDTH HEIGHT BITS [colours N]
//   series IDB_NAME COUNT WIDTH HEIGHT BITS [colours N]
//   icon-series IDI_NAME COUNT WIDTH HEIGHT BITS
//     entry #RRGGBB ...              the next colour-table entries, in order
//     fill #RRGGBB
//     rect X Y W H #RRGGBB           a filled rectangle
//     frame X Y W H #RRGGBB          its one-pixel outline
//     line X1 Y1 X2 Y2 #RRGGBB       one pixel wide, both ends drawn
//     disc CX CY R #RRGGBB           a filled circle
//     ring CX CY R #RRGGBB           its one-pixel outline
//     poly #RRGGBB X1 Y1 X2 Y2 ...   a filled polygon (pixel centres inside)
//     ramp X Y W H #FROM #TO         columns from one colour to the other
//     pages X Y W H COLS ROWS ORDER BORDERS #PAGE #EDGE #TEXT #PATH #FIRST
//                                    COLS x ROWS pages laid out in the area,
//                                    tinted #PAGE, framed #EDGE when BORDERS
//                                    is 1, with lines of text when there is
//                                    room; ORDER (across, down, across-rtl,
//                                    down-rtl, backwards or none) draws a line
//                                    #PATH through their centres in reading
//                                    order from a #FIRST square on page 1
//     use NAME DX DY [ARGUMENT ...]  a defined drawing moved by (DX, DY)
//     member K                       the lines up to the next `member` or
//                                    `end` draw only picture K of a series
//   end
//
// A number may be a small sum such as 40-2 or $1*2+1 (+, -, * and /, worked
// left to right, no blanks). BITS is 4, 8, 16 (5-5-5), 24 or 32. A picture
// of 4 or 8 bits gets a colour table of its `entry` colours, then the colours
// it uses in order of first use, filled up to N entries (2^BITS by default)
// with a fixed ramp. An icon becomes DIR/<name>.ico: one image whose mask
// leaves the pixels of colour #FF00FF transparent. A series is COUNT pictures
// numbered from IDB_NAME's number on (files <name>_<k>); its resource lines
// name them by number, since only the first has a name.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Color = std::uint32_t;  // 0xRRGGBB

constexpr std::uint8_t kCodeBlue = 0xA5;
constexpr Color kTransparent = 0xFF00FF;
constexpr int kDeepestUse = 8;

struct Failure {
  std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
  throw Failure{where + ": " + message};
}

struct Picture {
  std::string name;  // IDB_ name
  unsigned number = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  unsigned colours = 0;         // table size asked for, 0 for the default
  std::vector<Color> entries;   // table entries named by `entry`, in order
  std::vector<Color> pixels;    // row by row from the top
  bool icon = false;
  bool numbered = false;  // a member of a series: its resource line gives the number
};

// A line of a body with where it stands in the description.
struct Line {
  std::string where;
  std::string text;
};

struct Definition {
  std::vector<Line> body;
};

std::map<std::string, unsigned> ReadIds(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::map<std::string, unsigned> ids;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string define, name;
    std::uint64_t value = 0;
    if (words >> define >> name >> value && define == "#define") ids[name] = static_cast<unsigned>(value);
  }
  return ids;
}

Color ParseColor(const std::string& where, const std::string& text) {
  if (text.size() != 7 || text[0] != '#') Fail(where, "a colour is #RRGGBB, not \"" + text + "\"");
  char* end = nullptr;
  const std::uint64_t value = std::strtoull(text.c_str() + 1, &end, 16);
  if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(text[1])))
    Fail(where, "a colour is #RRGGBB, not \"" + text + "\"");
  return static_cast<Color>(value);
}

// A number, or a sum of numbers worked left to right: 40-2, 3*4+1.
int ParseNumber(const std::string& where, const std::string& text, const char* what) {
  std::int64_t total = 0;
  char op = '+';
  std::size_t at = 0;
  bool any = false;
  while (at < text.size()) {
    bool negative = false;
    if (text[at] == '-' && (at == 0 || std::strchr("+-*/", text[at - 1]) != nullptr)) {
      negative = true;
      ++at;
    }
    std::size_t digits = at;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == at || digits - at > 6) Fail(where, std::string("expected ") + what + ", not \"" + text + "\"");
    std::int64_t value = std::strtoll(text.substr(at, digits - at).c_str(), nullptr, 10);
    if (negative) value = -value;
    switch (op) {
      case '+': total += value; break;
      case '-': total -= value; break;
      case '*': total *= value; break;
      default:
        if (value == 0) Fail(where, "division by zero in \"" + text + "\"");
        total /= value;
        break;
    }
    any = true;
    at = digits;
    if (at < text.size()) {
      op = text[at];
      if (std::strchr("+-*/", op) == nullptr || at + 1 == text.size())
        Fail(where, std::string("expected ") + what + ", not \"" + text + "\"");
      ++at;
    }
    if (total < -100000 || total > 100000) Fail(where, std::string(what) + " out of range");
  }
  if (!any) Fail(where, std::string("expected ") + what);
  return static_cast<int>(total);
}

int ParseInt(const std::string& where, std::istringstream& words, const char* what) {
  std::string text;
  if (!(words >> text)) Fail(where, std::string("expected ") + what);
  return ParseNumber(where, text, what);
}

Color ReadColor(const std::string& where, std::istringstream& words) {
  std::string text;
  if (!(words >> text)) Fail(where, "expected a colour");
  return ParseColor(where, text);
}

void Put(Picture& p, int x, int y, Color c) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[static_cast<std::size_t>(y) * p.width + x] = c;
}

void FillRect(Picture& p, int x, int y, int w, int h, Color c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Put(p, i, j, c);
}

void DrawLine(Picture& p, int x0, int y0, int x1, int y1, Color c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    Put(p, x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// The pixels whose centres lie inside the polygon (even-odd rule).
void FillPolygon(Picture& p, const std::vector<std::pair<int, int>>& points, Color c) {
  for (int y = 0; y < p.height; ++y) {
    const double cy = y + 0.5;
    std::vector<double> crossings;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const auto [ax, ay] = points[k];
      const auto [bx, by] = points[(k + 1) % points.size()];
      if ((ay <= cy) == (by <= cy)) continue;
      crossings.push_back(ax + (cy - ay) * (bx - ax) / static_cast<double>(by - ay));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
      for (int x = 0; x < p.width; ++x)
        if (x + 0.5 >= crossings[k] && x + 0.5 < crossings[k + 1]) Put(p, x, y, c);
  }
}

// The pages of an n-up sheet in their area: the cells with gaps of 2 pixels
// (1 from five pages on), centred, and the path through them in reading order.
void DrawPages(const std::string& where, Picture& p, int x, int y, int w, int h, int cols, int rows,
               const std::string& order, bool borders, const Color (&c)[5]) {
  if (cols < 1 || rows < 1 || cols > 16 || rows > 16) Fail(where, "1 to 16 columns and rows of pages");
  const int gap = cols * rows <= 4 ? 2 : 1;
  const int cw = (w - (cols - 1) * gap) / cols, ch = (h - (rows - 1) * gap) / rows;
  if (cw < 1 || ch < 1) Fail(where, "no room for the pages");
  const int ox = x + (w - (cols * cw + (cols - 1) * gap)) / 2, oy = y + (h - (rows * ch + (rows - 1) * gap)) / 2;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      const int cx = ox + k * (cw + gap), cy = oy + r * (ch + gap);
      FillRect(p, cx, cy, cw, ch, c[0]);
      if (borders) {
        FillRect(p, cx, cy, cw, 1, c[1]);
        FillRect(p, cx, cy + ch - 1, cw, 1, c[1]);
        FillRect(p, cx, cy, 1, ch, c[1]);
        FillRect(p, cx + cw - 1, cy, 1, ch, c[1]);
      }
      if (cw >= 7 && ch >= 7)
        for (int ty = cy + 2; ty < cy + ch - 2; ty += 3) FillRect(p, cx + 2, ty, cw - 4, 1, c[2]);
    }
  std::vector<std::pair<int, int>> sequence;  // column, row
  if (order == "across" || order == "backwards") {
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k) sequence.emplace_back(k, r);
    if (order == "backwards") std::reverse(sequence.begin(), sequence.end());
  } else if (order == "down") {
    for (int k = 0; k < cols; ++k)
      for (int r = 0; r < rows; ++r) sequence.emplace_back(k, r);
  } else if (order == "across-rtl") {
    for (int r = 0; r < rows; ++r)
      for (int k = cols - 1; k >= 0; --k) sequence.emplace_back(k, r);
  } else if (order == "down-rtl") {
    for (int k = cols - 1; k >= 0; --k)
      for (int r = 0; r < rows; ++r) sequence.emplace_back(k, r);
  } else if (order != "none") {
    Fail(where, "the order is across, down, across-rtl, down-rtl, backwards or none, not \"" + order + "\"");
  }
  if (sequence.size() < 2) return;
  auto centre = [&](const std::pair<int, int>& cell) {
    return std::make_pair(ox + cell.first * (cw + gap) + cw / 2, oy + cell.second * (ch + gap) + ch / 2);
  };
  for (std::size_t k = 0; k + 1 < sequence.size(); ++k) {
    const auto a = centre(sequence[k]), b = centre(sequence[k + 1]);
    DrawLine(p, a.first, a.second, b.first, b.second, c[3]);
  }
  const auto first = centre(sequence.front());
  FillRect(p, first.first - 1, first.second - 1, 3, 3, c[4]);
}

// Replaces $1 to $9 in a line by the arguments of a `use`.
std::string Substitute(const std::string& where, const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '$' && k + 1 < text.size() && text[k + 1] >= '1' && text[k + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(text[k + 1] - '1');
      if (n >= args.size()) Fail(where, std::string("no argument $") + text[k + 1] + " given");
      out += args[n];
      ++k;
    } else {
      out += text[k];
    }
  }
  return out;
}

struct Drawer {
  const std::map<std::string, Definition>& definitions;
  Picture& p;

  // One drawing line, its points moved by (dx, dy).
  void Draw(const std::string& where, const std::string& text, int dx, int dy, int depth) {
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    if (verb == "fill") {
      p.pixels.assign(p.pixels.size(), ReadColor(where, words));
    } else if (verb == "entry") {
      if (p.bits > 8) Fail(where, "only 4- and 8-bit pictures have table entries");
      std::string c;
      while (words >> c) p.entries.push_back(ParseColor(where, c));
    } else if (verb == "rect" || verb == "frame" || verb == "ramp") {
      const int x = ParseInt(where, words, "x") + dx, y = ParseInt(where, words, "y") + dy;
      const int w = ParseInt(where, words, "the width"), h = ParseInt(where, words, "the height");
      const Color color = ReadColor(where, words);
      if (verb == "rect") {
        FillRect(p, x, y, w, h, color);
      } else if (verb == "frame") {
        FillRect(p, x, y, w, 1, color);
        FillRect(p, x, y + h - 1, w, 1, color);
        FillRect(p, x, y, 1, h, color);
        FillRect(p, x + w - 1, y, 1, h, color);
      } else {
        const Color to = ReadColor(where, words);
        for (int i = 0; i < w; ++i) {
          Color mixed = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((color >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
            const int v = w == 1 ? a : a + (b - a) * i / (w - 1);
            mixed |= static_cast<Color>(v) << shift;
          }
          FillRect(p, x + i, y, 1, h, mixed);
        }
      }
    } else if (verb == "line") {
      const int x0 = ParseInt(where, words, "x1") + dx, y0 = ParseInt(where, words, "y1") + dy;
      const int x1 = ParseInt(where, words, "x2") + dx, y1 = ParseInt(where, words, "y2") + dy;
      DrawLine(p, x0, y0, x1, y1, ReadColor(where, words));
    } else if (verb == "disc" || verb == "ring") {
      const int cx = ParseInt(where, words, "the centre x") + dx, cy = ParseInt(where, words, "the centre y") + dy;
      const int r = ParseInt(where, words, "the radius");
      const Color color = ReadColor(where, words);
      for (int j = cy - r; j <= cy + r; ++j)
        for (int i = cx - r; i <= cx + r; ++i) {
          const int d = (i - cx) * (i - cx) + (j - cy) * (j - cy);
          const bool inside = d <= r * r;
          const bool edge = inside && d > (r - 1) * (r - 1);
          if (verb == "disc" ? inside : edge) Put(p, i, j, color);
        }
    } else if (verb == "poly") {
      const Color color = ReadColor(where, words);
      std::vector<std::pair<int, int>> points;
      std::string x;
      while (words >> x) {
        const int px = ParseNumber(where, x, "x") + dx;
        points.emplace_back(px, ParseInt(where, words, "y") + dy);
      }
      if (points.size() < 3) Fail(where, "a polygon has at least three points");
      FillPolygon(p, points, color);
    } else if (verb == "pages") {
      const int x = ParseInt(where, words, "x") + dx, y = ParseInt(where, words, "y") + dy;
      const int w = ParseInt(where, words, "the width"), h = ParseInt(where, words, "the height");
      const int cols = ParseInt(where, words, "the columns"), rows = ParseInt(where, words, "the rows");
      std::string order;
      if (!(words >> order)) Fail(where, "expected the order");
      const int borders = ParseInt(where, words, "the borders (0 or 1)");
      if (borders != 0 && borders != 1) Fail(where, "the borders are 0 or 1");
      Color colours[5];
      for (Color& c : colours) c = ReadColor(where, words);
      DrawPages(where, p, x, y, w, h, cols, rows, order, borders == 1, colours);
    } else if (verb == "use") {
      std::string name;
      if (!(words >> name)) Fail(where, "expected the name of a drawing");
      const auto found = definitions.find(name);
      if (found == definitions.end()) Fail(where, "no drawing \"" + name + "\" is defined above");
      if (depth >= kDeepestUse) Fail(where, "drawings used " + std::to_string(kDeepestUse) + " deep");
      const int ux = ParseInt(where, words, "dx") + dx, uy = ParseInt(where, words, "dy") + dy;
      std::vector<std::string> args;
      std::string arg;
      while (words >> arg) args.push_back(arg);
      for (const Line& line : found->second.body)
        Draw(where + " (" + line.where + ")", Substitute(line.where, line.text, args), ux, uy, depth + 1);
      return;
    } else {
      Fail(where, "unknown word \"" + verb + "\"");
    }
    std::string extra;
    if (words >> extra) Fail(where, "unexpected \"" + extra + "\"");
  }
};

void CodeNumber(Picture& p) {
  Put(p, 0, 0, (static_cast<Color>(p.number >> 8) << 16) | ((p.number & 0xFF) << 8) | kCodeBlue);
}

// Reads "WIDTH HEIGHT BITS [colours N]" of a picture or series line.
void ReadShape(const std::string& where, std::istringstream& words, Picture& p) {
  p.width = ParseInt(where, words, "the width");
  p.height = ParseInt(where, words, "the height");
  p.bits = ParseInt(where, words, "the bit count");
  if (p.width < 1 || p.height < 1 || p.width > 4096 || p.height > 4096) Fail(where, "size out of range");
  if (p.bits != 4 && p.bits != 8 && p.bits != 16 && p.bits != 24 && p.bits != 32)
    Fail(where, "bits are 4, 8, 16, 24 or 32");
  std::string word;
  if (words >> word) {
    if (word != "colours" || p.bits > 8) Fail(where, "only 4- and 8-bit pictures name a colour count");
    const int n = ParseInt(where, words, "the colour count");
    if (n < 1 || n > (1 << p.bits)) Fail(where, "colour count out of range");
    p.colours = static_cast<unsigned>(n);
  }
  std::string extra;
  if (words >> extra) Fail(where, "unexpected \"" + extra + "\"");
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0);
}

std::vector<Picture> ReadDescription(const std::string& path, const std::map<std::string, unsigned>& ids,
                                     bool mark) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<Picture> pictures;
  std::map<std::string, Definition> definitions;
  // What is open: a picture (or the first of a series) or a definition, the
  // series' count (0 for a single picture), and the body lines with the
  // member they draw (-1 for every member).
  enum class Open { None, Picture, Definition } open = Open::None;
  Picture first;
  std::string defining;
  unsigned count = 0;
  int member = -1;
  std::vector<std::pair<int, Line>> body;
  std::string line;
  int openedAt = 0;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    const std::string where = path + ":" + std::to_string(lineNumber);
    // A line whose first character that is not blank is '#' is a comment.
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    if (verb == "define") {
      if (open != Open::None) Fail(where, "a definition inside " + (open == Open::Picture ? first.name : defining));
      if (!(words >> defining)) Fail(where, "expected the drawing's name");
      if (definitions.count(defining) != 0) Fail(where, "drawing \"" + defining + "\" is defined twice");
      definitions[defining];
      open = Open::Definition;
      openedAt = lineNumber;
      continue;
    }
    if (verb == "picture" || verb == "icon" || verb == "series" || verb == "icon-series") {
      if (open != Open::None)
        Fail(where, "picture inside " + (open == Open::Picture ? "picture " + first.name : "drawing " + defining));
      Picture p;
      p.icon = verb == "icon" || verb == "icon-series";
      const std::string prefix = p.icon ? "IDI_" : "IDB_";
      if (!(words >> p.name)) Fail(where, "expected the picture's " + prefix + " name");
      const auto id = ids.find(p.name);
      if (p.name.rfind(prefix, 0) != 0 || id == ids.end())
        Fail(where, p.name + " is no " + prefix + " name of the identifier header");
      p.number = id->second;
      count = 0;
      if (verb == "series" || verb == "icon-series") {
        const int n = ParseInt(where, words, "the count");
        if (n < 1) Fail(where, "a series holds at least one picture");
        count = static_cast<unsigned>(n);
      }
      if (p.number + (count == 0 ? 0 : count - 1) > 0xFFFF) Fail(where, "resource numbers end at 65535");
      ReadShape(where, words, p);
      for (const Picture& q : pictures)
        if (q.name == p.name || (count != 0 && q.name == p.name + "_0"))
          Fail(where, p.name + " is described twice");
      first = std::move(p);
      open = Open::Picture;
      openedAt = lineNumber;
      member = -1;
      body.clear();
      continue;
    }
    if (open == Open::None) Fail(where, "\"" + verb + "\" outside a picture");
    if (open == Open::Definition) {
      if (verb == "end") {
        open = Open::None;
      } else {
        if (verb == "member") Fail(where, "\"member\" in a drawing");
        definitions[defining].body.push_back(Line{where, line});
      }
      continue;
    }
    if (verb == "member") {
      const int k = ParseInt(where, words, "the member");
      if (count == 0) Fail(where, "\"member\" outside a series");
      if (k < 0 || static_cast<unsigned>(k) >= count) Fail(where, "member out of range");
      member = k;
      continue;
    }
    if (verb != "end") {
      // Checked at once, on a scratch picture, so that a fault names its line.
      Picture scratch = first;
      Drawer{definitions, scratch}.Draw(where, line, 0, 0, 0);
      body.emplace_back(member, Line{where, line});
      continue;
    }
    const unsigned pictureCount = count == 0 ? 1 : count;
    for (unsigned k = 0; k < pictureCount; ++k) {
      Picture p = first;
      if (count != 0) {
        p.number = first.number + k;
        p.name = first.name + "_" + std::to_string(k);
        p.numbered = true;
      }
      Drawer drawer{definitions, p};
      for (const auto& [only, bodyLine] : body)
        if (only < 0 || static_cast<unsigned>(only) == k) drawer.Draw(bodyLine.where, bodyLine.text, 0, 0, 0);
      if (mark) CodeNumber(p);
      pictures.push_back(std::move(p));
    }
    open = Open::None;
    std::string extra;
    if (words >> extra) Fail(where, "unexpected \"" + extra + "\"");
  }
  if (open == Open::Picture) Fail(path, "picture " + first.name + " has no end");
  if (open == Open::Definition)
    Fail(path + ":" + std::to_string(openedAt), "drawing \"" + defining + "\" has no end");
  return pictures;
}
void Le16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string HexOf(Color c) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return text;
}

// The packed DIB of a picture: BITMAPINFOHEADER, colour table, bottom-up rows.
std::vector<std::uint8_t> MakeDib(const Picture& p) {
  std::vector<Color> table;
  std::map<Color, unsigned> index;
  if (p.bits <= 8) {
    const unsigned size = p.colours != 0 ? p.colours : (1u << p.bits);
    for (Color c : p.entries) {
      if (index.count(c) != 0) throw Failure{p.name + ": table entry #" + HexOf(c) + " is named twice"};
      if (table.size() == size)
        throw Failure{p.name + ": more colours than its table of " + std::to_string(size) + " holds"};
      index[c] = static_cast<unsigned>(table.size());
      table.push_back(c);
    }
    for (Color c : p.pixels) {
      if (index.count(c) != 0) continue;
      if (table.size() == size)
        throw Failure{p.name + ": more colours than its table of " + std::to_string(size) + " holds"};
      index[c] = static_cast<unsigned>(table.size());
      table.push_back(c);
    }
    // The rest of the table: a fixed ramp through the colour cube.
    for (unsigned k = static_cast<unsigned>(table.size()); k < size; ++k)
      table.push_back(((k * 37u) & 0xFF) << 16 | ((k * 91u) & 0xFF) << 8 | ((k * 53u) & 0xFF));
  }
  const std::size_t stride = ((static_cast<std::size_t>(p.width) * p.bits + 31) / 32) * 4;
  std::vector<std::uint8_t> dib;
  Le32(dib, 40);
  Le32(dib, static_cast<std::uint32_t>(p.width));
  Le32(dib, static_cast<std::uint32_t>(p.height));
  Le16(dib, 1);
  Le16(dib, static_cast<unsigned>(p.bits));
  Le32(dib, 0);  // BI_RGB
  Le32(dib, static_cast<std::uint32_t>(stride * p.height));
  Le32(dib, 3780);
  Le32(dib, 3780);
  Le32(dib, static_cast<std::uint32_t>(table.size()));
  Le32(dib, 0);
  for (Color c : table) Le32(dib, c & 0xFFFFFF);  // {blue, green, red, 0}
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      const Color c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      switch (p.bits) {
        case 4:
          row[x / 2] |= static_cast<std::uint8_t>(index[c] << ((x % 2) == 0 ? 4 : 0));
          break;
        case 8:
          row[x] = static_cast<std::uint8_t>(index[c]);
          break;
        case 16: {
          const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
          row[x * 2] = static_cast<std::uint8_t>(v);
          row[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        }
        default: {
          const std::size_t at = static_cast<std::size_t>(x) * (p.bits / 8);
          row[at] = static_cast<std::uint8_t>(b);
          row[at + 1] = static_cast<std::uint8_t>(g);
          row[at + 2] = static_cast<std::uint8_t>(r);
          break;
        }
      }
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

std::vector<std::uint8_t> MakeBmp(const std::vector<std::uint8_t>& dib, std::size_t tableBytes) {
  std::vector<std::uint8_t> file{'B', 'M'};
  Le32(file, static_cast<std::uint32_t>(14 + dib.size()));
  Le32(file, 0);
  Le32(file, static_cast<std::uint32_t>(14 + 40 + tableBytes));
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

// An icon file of one image: the directory, then the DIB with the height of
// colour rows and mask rows together, the mask after the colour rows.
std::vector<std::uint8_t> MakeIco(const Picture& p, std::vector<std::uint8_t> dib) {
  const std::uint32_t doubled = static_cast<std::uint32_t>(p.height) * 2;
  for (int i = 0; i < 4; ++i) dib[8 + i] = static_cast<std::uint8_t>(doubled >> (8 * i));
  const std::size_t maskStride = ((static_cast<std::size_t>(p.width) + 31) / 32) * 4;
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskStride, 0);
    for (int x = 0; x < p.width; ++x)
      if (p.pixels[static_cast<std::size_t>(y) * p.width + x] == kTransparent)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    dib.insert(dib.end(), row.begin(), row.end());
  }
  std::vector<std::uint8_t> file;
  Le16(file, 0);
  Le16(file, 1);  // an icon
  Le16(file, 1);  // one image
  file.push_back(static_cast<std::uint8_t>(p.width >= 256 ? 0 : p.width));
  file.push_back(static_cast<std::uint8_t>(p.height >= 256 ? 0 : p.height));
  file.push_back(static_cast<std::uint8_t>(p.bits < 8 ? (1u << p.bits) : 0));
  file.push_back(0);
  Le16(file, 1);
  Le16(file, static_cast<unsigned>(p.bits));
  Le32(file, static_cast<std::uint32_t>(dib.size()));
  Le32(file, 22);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure{path + ": cannot be written"};
}

std::string FileNameOf(const Picture& p) {
  std::string name = p.name.substr(4);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// One picture as a model database data record in dddc's source form.
std::string DataRecord(const Picture& p, const std::vector<std::uint8_t>& dib) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(dib.size() * 2);
  for (std::uint8_t b : dib) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return "record data " + std::to_string(p.number) + "  # " + p.name + "\n  form 1\n  first " +
         std::to_string(p.width) + "\n  second " + std::to_string(p.height) + "\n  payload hex:" + hex + "\n";
}

int Usage() {
  std::fprintf(stderr, "usage: picturegen --ids resource_ids.h --out DIR [--rc FILE] [--ddds FILE] [--dib] [--mark] DESCRIPTION...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string idsPath, outDir, rcPath, dddsPath;
  std::vector<std::string> descriptions;
  bool dibs = false, mark = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--ids" || arg == "--out" || arg == "--rc" || arg == "--ddds") && i + 1 < argc) {
      (arg == "--ids" ? idsPath : arg == "--out" ? outDir : arg == "--rc" ? rcPath : dddsPath) = argv[++i];
    } else if (arg == "--dib") {
      dibs = true;
    } else if (arg == "--mark") {
      mark = true;
    } else if (!arg.empty() && arg[0] != '-') {
      descriptions.push_back(arg);
    } else {
      return Usage();
    }
  }
  if (idsPath.empty() || outDir.empty() || descriptions.empty()) return Usage();
  try {
    const std::map<std::string, unsigned> ids = ReadIds(idsPath);
    std::vector<Picture> pictures;
    std::string rc = "// Made by picturegen from";
    for (const std::string& description : descriptions) {
      for (Picture& p : ReadDescription(description, ids, mark)) {
        for (const Picture& q : pictures)
          if (q.name == p.name) throw Failure{description + ": " + p.name + " is described twice"};
        pictures.push_back(std::move(p));
      }
      rc += " " + description;
    }
    rc += ".\n";
    std::string ddds;
    for (const Picture& p : pictures) {
      const std::vector<std::uint8_t> dib = MakeDib(p);
      const std::size_t tableBytes = dib.size() - 40 - ((static_cast<std::size_t>(p.width) * p.bits + 31) / 32) * 4 * p.height;
      const std::string file = outDir + "/" + FileNameOf(p);
      if (p.icon) {
        // The transparent pixels are black in the colour rows.
        Picture shown = p;
        for (Color& c : shown.pixels)
          if (c == kTransparent) c = 0;
        WriteFile(file + ".ico", MakeIco(p, MakeDib(shown)));
        rc += (p.numbered ? std::to_string(p.number) : p.name) + " ICON \"" + file + ".ico\"\n";
        continue;
      }
      WriteFile(file + ".bmp", MakeBmp(dib, tableBytes));
      if (dibs) WriteFile(file + ".dib", dib);
      if (!dddsPath.empty()) ddds += DataRecord(p, dib);
      rc += (p.numbered ? std::to_string(p.number) : p.name) + " BITMAP \"" + file + ".bmp\"\n";
    }
    if (!rcPath.empty()) {
      std::ofstream out(rcPath, std::ios::trunc);
      out << rc;
      if (!out) throw Failure{rcPath + ": cannot be written"};
    }
    if (!dddsPath.empty()) {
      std::ofstream out(dddsPath, std::ios::trunc);
      out << ddds;
      if (!out) throw Failure{dddsPath + ": cannot be written"};
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "picturegen: %s\n", failure.message.c_str());
    return 1;
  }
  return 0;
}
