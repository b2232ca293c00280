// Reading DIALOG and DIALOGEX templates as the resource compiler writes them:
// little-endian, strings as UTF-16 or 0xFFFF plus an ordinal, each item on a
// 4-byte boundary from the template's start. Every read is checked against
// the end of the bytes; a template that runs past it is refused whole.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::user {

// A string field: absent, an ordinal, or text.
struct TemplateName {
  bool present = false;
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::basic_string<WCHAR> text;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;  // DIALOG templates: the 16-bit id
  TemplateName className;
  TemplateName title;
  std::vector<BYTE> creationData;  // with its leading size word, as the control gets it
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName className;
  TemplateName title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::basic_string<WCHAR> face;
  std::vector<DialogItemTemplate> items;
};

// The template in `size` bytes at `data`; nothing for bytes that are not a
// whole template.
std::optional<DialogTemplate> ParseDialogTemplate(const BYTE* data, std::size_t size);

}  // namespace platform::user
