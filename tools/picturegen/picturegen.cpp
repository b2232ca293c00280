// picturegen: the bitmaps of the resource file, made at build time from a
// text description, so that no binary picture is checked in. The output is the
// same bytes on every machine: nothing depends on the clock, the locale or
// the host.
//
//   picturegen --ids resource_ids.h --out DIR [--rc FILE] [--dib] DESCRIPTION
//
// Each picture of the description becomes DIR/<name>.bmp (the name is its
// IDB_ name without "IDB_", in lower case); --dib also writes <name>.dib, the
// same bitmap without its file header; --rc writes a resource-script fragment
// naming every picture as a BITMAP resource (an icon as an ICON resource).
// The description:
//
//   # a comment (a whole line)
//   picture IDB_NAME WIDTH HEIGHT BITS [colours N]
//   icon IDI_NAME WIDTH HEIGHT BITS [colours N]
//     fill #RRGGBB
//     rect X Y W H #RRGGBB
//     disc CX CY R #RRGGBB
//     label #RRGGBB
//   end
//
// BITS is 4, 8, 16 (5-5-5), 24 or 32. A picture of 4 or 8 bits gets a colour
// table of the colours it uses, in order of first use, filled up to N entries
// (2^BITS by default) with a fixed ramp. `label` writes the picture's number in
// small digits at its bottom right. The top-left pixel always codes the
// number: RGB(number >> 8, number & 0xFF, 0xA5), so that a test can tell
// which bitmap it sees. An icon becomes DIR/<name>.ico: one image whose mask
// leaves the pixels of colour #FF00FF transparent. A series is COUNT pictures
// drawn alike, numbered from IDB_NAME's number on (files <name>_<k>); its
// resource lines name them by number, since only the first has a name.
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
  unsigned colours = 0;   // table size asked for, 0 for the default
  std::vector<Color> pixels;  // row by row from the top
  bool icon = false;
  bool numbered = false;  // a member of a series: its resource line gives the number
};

constexpr Color kTransparent = 0xFF00FF;

// The digits 0-9 as 3 x 5 cells, one row of three bits per entry.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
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
  if (*end != '\0') Fail(where, "a colour is #RRGGBB, not \"" + text + "\"");
  return static_cast<Color>(value);
}

int ParseInt(const std::string& where, std::istringstream& words, const char* what) {
  std::int64_t value = 0;
  if (!(words >> value) || value < -100000 || value > 100000) Fail(where, std::string("expected ") + what);
  return static_cast<int>(value);
}

void Put(Picture& p, int x, int y, Color c) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[static_cast<std::size_t>(y) * p.width + x] = c;
}

void DrawLabel(Picture& p, Color c) {
  const std::string digits = std::to_string(p.number);
  const int width = static_cast<int>(digits.size()) * 4 - 1;
  int left = p.width - 1 - width;
  const int top = p.height - 6;
  if (left < 1 || top < 1) return;  // too small for its number
  for (char d : digits) {
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (kDigits[d - '0'][row] & (4 >> col)) Put(p, left + col, top + row, c);
    left += 4;
  }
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
  p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 0);
}

// One drawing line of a picture's body.
void Draw(const std::string& where, const std::string& verb, std::istringstream& words, Picture& p) {
  if (verb == "fill") {
    std::string c;
    words >> c;
    p.pixels.assign(p.pixels.size(), ParseColor(where, c));
  } else if (verb == "rect") {
    const int x = ParseInt(where, words, "x"), y = ParseInt(where, words, "y");
    const int w = ParseInt(where, words, "the width"), h = ParseInt(where, words, "the height");
    std::string c;
    words >> c;
    const Color color = ParseColor(where, c);
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Put(p, i, j, color);
  } else if (verb == "disc") {
    const int cx = ParseInt(where, words, "the centre x"), cy = ParseInt(where, words, "the centre y");
    const int r = ParseInt(where, words, "the radius");
    std::string c;
    words >> c;
    const Color color = ParseColor(where, c);
    for (int j = cy - r; j <= cy + r; ++j)
      for (int i = cx - r; i <= cx + r; ++i)
        if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) Put(p, i, j, color);
  } else if (verb == "label") {
    std::string c;
    words >> c;
    DrawLabel(p, ParseColor(where, c));
  } else {
    Fail(where, "unknown word \"" + verb + "\"");
  }
  std::string extra;
  if (words >> extra) Fail(where, "unexpected \"" + extra + "\"");
}

void CodeNumber(Picture& p) {
  Put(p, 0, 0, (static_cast<Color>(p.number >> 8) << 16) | ((p.number & 0xFF) << 8) | kCodeBlue);
}

std::vector<Picture> ReadDescription(const std::string& path, const std::map<std::string, unsigned>& ids) {
  std::ifstream in(path);
  if (!in) Fail(path, "cannot be read");
  std::vector<Picture> pictures;
  // The picture (or the first of the series) being described, the series'
  // count (0 for a single picture) and the body lines with where they stand.
  Picture open;
  bool isOpen = false;
  unsigned count = 0;
  std::vector<std::pair<std::string, std::string>> body;
  std::string line;
  for (int lineNumber = 1; std::getline(in, line); ++lineNumber) {
    const std::string where = path + ":" + std::to_string(lineNumber);
    // A line whose first character that is not blank is '#' is a comment.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb)) continue;
    if (verb == "picture" || verb == "icon" || verb == "series" || verb == "icon-series") {
      if (isOpen) Fail(where, "picture inside picture " + open.name);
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
      open = std::move(p);
      isOpen = true;
      body.clear();
      continue;
    }
    if (!isOpen) Fail(where, "\"" + verb + "\" outside a picture");
    if (verb != "end") {
      // Checked now, drawn at the end: a series draws every line once per picture.
      std::istringstream check(line);
      std::string skipped;
      check >> skipped;
      Picture scratch = open;
      Draw(where, verb, check, scratch);
      body.emplace_back(where, line);
      continue;
    }
    const unsigned pictureCount = count == 0 ? 1 : count;
    for (unsigned k = 0; k < pictureCount; ++k) {
      Picture p = open;
      if (count != 0) {
        p.number = open.number + k;
        p.name = open.name + "_" + std::to_string(k);
        p.numbered = true;
      }
      for (const auto& [at, text] : body) {
        std::istringstream again(text);
        std::string bodyVerb;
        again >> bodyVerb;
        Draw(at, bodyVerb, again, p);
      }
      CodeNumber(p);
      pictures.push_back(std::move(p));
    }
    isOpen = false;
    std::string extra;
    if (words >> extra) Fail(where, "unexpected \"" + extra + "\"");
  }
  if (isOpen) Fail(path, "picture " + open.name + " has no end");
  return pictures;
}

void Le16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The packed DIB of a picture: BITMAPINFOHEADER, colour table, bottom-up rows.
std::vector<std::uint8_t> MakeDib(const Picture& p) {
  std::vector<Color> table;
  std::map<Color, unsigned> index;
  if (p.bits <= 8) {
    const unsigned size = p.colours != 0 ? p.colours : (1u << p.bits);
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

int Usage() {
  std::fprintf(stderr, "usage: picturegen --ids resource_ids.h --out DIR [--rc FILE] [--dib] DESCRIPTION\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string idsPath, outDir, rcPath, description;
  bool dibs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--ids" || arg == "--out" || arg == "--rc") && i + 1 < argc) {
      (arg == "--ids" ? idsPath : arg == "--out" ? outDir : rcPath) = argv[++i];
    } else if (arg == "--dib") {
      dibs = true;
    } else if (!arg.empty() && arg[0] != '-' && description.empty()) {
      description = arg;
    } else {
      return Usage();
    }
  }
  if (idsPath.empty() || outDir.empty() || description.empty()) return Usage();
  try {
    const std::vector<Picture> pictures = ReadDescription(description, ReadIds(idsPath));
    std::string rc = "// Made by picturegen from " + description + ".\n";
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
      rc += (p.numbered ? std::to_string(p.number) : p.name) + " BITMAP \"" + file + ".bmp\"\n";
    }
    if (!rcPath.empty()) {
      std::ofstream out(rcPath, std::ios::trunc);
      out << rc;
      if (!out) throw Failure{rcPath + ": cannot be written"};
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "picturegen: %s\n", failure.message.c_str());
    return 1;
  }
  return 0;
}
