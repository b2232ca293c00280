// kestres.xrs read as a data file, as both drivers read it: every string,
// dialog, bitmap and glyph set that resource_ids.h names, with its text
// (strings) or its size and a checksum of its bytes (the others). The table
// of names is made from resource_ids.h when the build is configured, so a
// name added there shows here without a change to this program.
#include <windows.h>

#include <cstdio>
#include <string>

#include "kestres_smoke_ids.h"
#include "smoke_report.h"

namespace {

// The text as one printable line: line ends, tabs, quotes and backslashes
// escaped, everything outside printable ASCII as \uXXXX.
std::string ResSmokeEscaped(const WCHAR* text, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    const WCHAR c = text[i];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out;
}

void ResSmokeString(HMODULE file, const ResSmokeId& id) {
  const WCHAR* direct = nullptr;
  // A zero-length buffer asks for a pointer to the text in the file itself.
  const int length = LoadStringW(file, id.number, reinterpret_cast<LPWSTR>(&direct), 0);
  WCHAR copied[1024] = {};
  const int copiedLength = LoadStringW(file, id.number, copied, 1024);
  const bool same = length > 0 && copiedLength == length && direct != nullptr &&
                    std::char_traits<WCHAR>::compare(direct, copied, static_cast<std::size_t>(length)) == 0;
  kest_smoke::Check(same, "string %s (%u): %d \"%s\"", id.name, id.number, length,
                    ResSmokeEscaped(copied, copiedLength).c_str());
}

void ResSmokeBlock(HMODULE file, const ResSmokeId& id, LPCWSTR type, const char* kind) {
  HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(id.number), type);
  const DWORD size = found != nullptr ? SizeofResource(file, found) : 0;
  const BYTE* bytes = found != nullptr ? static_cast<const BYTE*>(LockResource(LoadResource(file, found))) : nullptr;
  kest_smoke::Check(bytes != nullptr && size > 0, "%s %s (%u): %u bytes, checksum %08X", kind, id.name, id.number,
                    static_cast<unsigned>(size),
                    static_cast<unsigned>(bytes != nullptr ? kest_smoke::Checksum(bytes, size) : 0));
}

}  // namespace

int main() {
  using namespace kest_smoke;
  UsePackageLibraries();
  HMODULE file = LoadLibraryExW(TEXT("kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(file != nullptr, "LoadLibraryExW(kestres.xrs, as a data file)");
  if (file == nullptr) return Finish();
  for (const ResSmokeId& id : kResSmokeIds) {
    switch (id.kind) {
      case ResSmokeKind::String:
        ResSmokeString(file, id);
        break;
      case ResSmokeKind::Dialog:
        ResSmokeBlock(file, id, RT_DIALOG, "dialog");
        break;
      case ResSmokeKind::Bitmap:
        ResSmokeBlock(file, id, RT_BITMAP, "bitmap");
        break;
      case ResSmokeKind::GlyphSet:
        ResSmokeBlock(file, id, MAKEINTRESOURCEW(kResSmokeGlyphSetType), "glyph set");
        break;
    }
  }
  Check(FreeLibrary(file) != FALSE, "FreeLibrary(kestres.xrs)");
  return Finish();
}
