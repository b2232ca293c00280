// Writes the Shift-JIS glyph-set resource of the driver's resource file: every
// character of code page 932, taken through the Win32 layer's conversion, as
// runs of consecutive Unicode characters whose glyph handles are their code
// page 932 codes (one byte, or lead byte x 256 + trail byte).
//
//   make_glyph_set <output file>
//
// The resource: four u32 (the FD_GLYPHSET size it describes, its accelerator
// flags, the glyph count and the run count), per run a u16 low character, a
// u16 glyph count and four zero bytes, then one u32 handle per glyph. An
// output named *.rc gets the resource statement that holds those bytes, the
// source the resource script includes (resources/glyphset932.rc), so that
// both builds compile the same bytes; any other name gets the bytes.
#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "output_file.h"

namespace {

constexpr UINT kCodePage = 932;

void Put16(std::vector<BYTE>* out, DWORD v) {
  out->push_back(static_cast<BYTE>(v));
  out->push_back(static_cast<BYTE>(v >> 8));
}

void Put32(std::vector<BYTE>* out, DWORD v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The character a code stands for, or 0 when it stands for none.
WCHAR CharacterOf(const CHAR* bytes, INT length) {
  WCHAR wide[2] = {};
  return MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, length, wide, 2) == 1 ? wide[0] : 0;
}

// The code the layer writes for a character: the one handle of that character
// even where two codes read as it.
DWORD CodeOf(WCHAR ch) {
  CHAR bytes[4] = {};
  BOOL defaulted = FALSE;
  const INT n = WideCharToMultiByte(kCodePage, 0, &ch, 1, bytes, sizeof bytes, nullptr, &defaulted);
  if (defaulted || n < 1 || n > 2) return 0xFFFFFFFF;
  return n == 1 ? static_cast<BYTE>(bytes[0])
                : (static_cast<DWORD>(static_cast<BYTE>(bytes[0])) << 8) | static_cast<BYTE>(bytes[1]);
}

// The resource statement whose raw data are `bytes` (a multiple of four),
// written as 32-bit numbers, eight to a line.
std::vector<BYTE> ResourceStatement(const std::vector<BYTE>& bytes) {
  std::string text =
      "// Made by tools/glyphset/make_glyph_set from code page 932; a test checks\n"
      "// that it still matches. Unicode runs with their codes as glyph handles.\n"
      "IDR_GLYPH_SET_932 RT_GLYPH_SET\nBEGIN\n";
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const DWORD v = bytes[i] | (static_cast<DWORD>(bytes[i + 1]) << 8) | (static_cast<DWORD>(bytes[i + 2]) << 16) |
                    (static_cast<DWORD>(bytes[i + 3]) << 24);
    char number[16];
    std::snprintf(number, sizeof number, "0x%XL", static_cast<unsigned>(v));
    text += (i % 32 == 0 ? "  " : " ");
    text += number;
    if (i + 4 < bytes.size()) text += ",";
    if (i % 32 == 28 || i + 4 == bytes.size()) text += "\n";
  }
  text += "END\n";
  return std::vector<BYTE>(text.begin(), text.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_glyph_set <output file>\n");
    return 2;
  }
  std::map<WCHAR, DWORD> glyphs;  // character -> code, in character order
  auto add = [&](const CHAR* bytes, INT length) {
    const WCHAR ch = CharacterOf(bytes, length);
    if (ch == 0 && !(length == 1 && bytes[0] == 0)) return;
    const DWORD code = CodeOf(ch);
    if (code != 0xFFFFFFFF) glyphs.emplace(ch, code);
  };
  for (INT lead = 0; lead < 256; ++lead) {
    const CHAR one = static_cast<CHAR>(lead);
    if (!IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(lead))) {
      add(&one, 1);
      continue;
    }
    for (INT trail = 0x40; trail <= 0xFC; ++trail) {
      const CHAR two[2] = {one, static_cast<CHAR>(trail)};
      add(two, 2);
    }
  }

  struct Run {
    WCHAR low;
    DWORD count;
  };
  std::vector<Run> runs;
  std::vector<DWORD> handles;
  for (const auto& [ch, code] : glyphs) {
    if (runs.empty() || runs.back().count == 0xFFFF || ch != runs.back().low + runs.back().count)
      runs.push_back({ch, 0});
    ++runs.back().count;
    handles.push_back(code);
  }

  const DWORD setSize = static_cast<DWORD>(offsetof(FD_GLYPHSET, awcrun) + runs.size() * sizeof(WCRUN) +
                                           handles.size() * sizeof(HGLYPH));
  std::vector<BYTE> out;
  Put32(&out, setSize);
  Put32(&out, GS_16BIT_HANDLES);
  Put32(&out, static_cast<DWORD>(handles.size()));
  Put32(&out, static_cast<DWORD>(runs.size()));
  for (const Run& run : runs) {
    Put16(&out, run.low);
    Put16(&out, run.count);
    Put32(&out, 0);
  }
  for (DWORD handle : handles) Put32(&out, handle);

  // A name ending in ".rc" gets the set as a resource statement, the form the
  // resource script includes.
  const std::string name = argv[1];
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".rc") == 0) out = ResourceStatement(out);
  // A device or FIFO is written in place; a regular file only replaced
  // once the whole set is written.
  tooloutput::OutputTarget target;
  std::string problem = tooloutput::ExamineOutput(argv[1], {}, &target);
  if (problem.empty())
    problem = tooloutput::WriteOutput(target, std::string(reinterpret_cast<const char*>(out.data()), out.size()));
  if (!problem.empty()) {
    std::fprintf(stderr, "make_glyph_set: %s %s\n", argv[1], problem.c_str());
    return 1;
  }
  return 0;
}
