// What the page-overlay tests share: a scripted renderer answering the
// overlay escapes of a recording (or pixel) device context, settings built
// over the default model, and the record read back as the calls that matter.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_gdi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dm_client.h"
#include "escape_protocol.h"
#include "gdi/recording_dc.h"
#include "le_bytes.h"
#include "overlays/page_overlays.h"
#include "settings_ids.h"
#include "ui_entry_env.h"
#include "utilities.h"

namespace ui_entry_test {

// The renderer's side of the overlays: the answers it gives and what it was sent.
struct OverlayRenderer {
  EscOverlayFlags flags{};
  std::vector<BYTE> settings;
  EscAnnotationBlock annotation{};
  std::map<int, int> answers;  // code -> answer; 1 when absent
  std::vector<std::pair<int, std::vector<BYTE>>> sent;

  platform::testing::EscapeHandler Handler() {
    return [this](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
      sent.emplace_back(code, input);
      const auto it = answers.find(code);
      const int answer = it != answers.end() ? it->second : 1;
      if (answer <= 0 || output == nullptr) return answer;
      auto give = [&](const void* data, std::size_t size) {
        std::memcpy(output, data, std::min<std::size_t>(size, static_cast<std::size_t>(outputSize)));
      };
      if (code == DRVESC_QUERY_PAGE_OVERLAY) give(&flags, sizeof flags);
      if (code == DRVESC_GET_SETTINGS) give(settings.data(), settings.size());
      if (code == DRVESC_GET_ANNOTATION) give(&annotation, sizeof annotation);
      return answer;
    };
  }

  // The u32 inputs of every escape of `code`, in order.
  std::vector<DWORD> Inputs(int code) const {
    std::vector<DWORD> out;
    for (const auto& [c, input] : sent)
      if (c == code && input.size() == sizeof(DWORD)) out.push_back(LE_ReadDword(input.data()));
    return out;
  }
  // The (x, y) of every offset escape, in order.
  std::vector<std::pair<LONG, LONG>> Offsets() const {
    std::vector<std::pair<LONG, LONG>> out;
    for (const auto& [c, input] : sent)
      if (c == DRVESC_BITMAP_WATERMARK && input.size() == 8)
        out.emplace_back(static_cast<LONG>(LE_ReadDword(input.data())),
                         static_cast<LONG>(LE_ReadDword(input.data() + 4)));
    return out;
  }
};

// The lines of a record that begin with one of the prefixes.
inline std::vector<std::string> LinesOf(const std::vector<std::string>& record,
                                        std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : record)
    for (const char* prefix : prefixes)
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}

// The page events and escape codes of a record: "StartPage", "EndPage",
// "0x5003".
inline std::vector<std::string> PageSteps(const std::vector<std::string>& record) {
  std::vector<std::string> out;
  for (const std::string& line : LinesOf(record, {"StartPage", "EndPage", "ExtEscape "}))
    if (line.rfind("ExtEscape ", 0) == 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%lX", std::stoul(line.substr(10), nullptr, 16));
      out.push_back(code);
    } else {
      out.push_back(line);
    }
  return out;
}

// The page number as the annotation prints it: the resource file's words
// before and after the number (plain ASCII text).
inline std::string PrintedPageNumber(int number) {
  WCHAR prefix[21] = {}, suffix[21] = {};
  LoadStringW(UTIL_ResourceModule(), OVERLAY_IDS_PAGE_PREFIX, prefix, 21);
  LoadStringW(UTIL_ResourceModule(), OVERLAY_IDS_PAGE_SUFFIX, suffix, 21);
  std::string text;
  for (const WCHAR* c = prefix; *c != 0; ++c) text.push_back(static_cast<char>(*c));
  text += std::to_string(number);
  for (const WCHAR* c = suffix; *c != 0; ++c) text.push_back(static_cast<char>(*c));
  return text;
}

// A watermark or annotation font as the settings store it: points.
inline LOGFONTW PointFont(LONG points, LONG weight = FW_NORMAL, BYTE italic = 0, LONG escapement = 0) {
  LOGFONTW font{};
  font.lfHeight = points;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfEscapement = escapement;
  font.lfOrientation = escapement;
  return font;
}

// A text or font setting written into a document's settings.
inline void SetOverlayText(std::vector<BYTE>& settings, std::vector<BYTE>& printer, WORD id,
                           const std::u16string& text) {
  const WCHAR* value = W(text.c_str());
  ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT,
                          static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &value),
            DMA_OK)
      << id;
}
inline void SetOverlayFont(std::vector<BYTE>& settings, std::vector<BYTE>& printer, WORD id, const LOGFONTW& font) {
  const LOGFONTW* value = &font;
  ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_FONT, sizeof font, &value), DMA_OK) << id;
}

class PageOverlays : public UiEntryEnv {
 protected:
  OverlayRenderer renderer;

  void SetUp() override {
    UiEntryEnv::SetUp();
    LoadUi();
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    SetText(OVERLAY_SET_WATERMARK_TEXT, u"DRAFT");
    SetText(OVERLAY_SET_BITMAP_PATH, u"");
    Set(OVERLAY_SET_RESOLUTION, 600);
    SetFont(OVERLAY_SET_WATERMARK_FONT, PointFont(10));
    SetFont(OVERLAY_SET_ANNOTATION_FONT, PointFont(8));
    renderer.flags.drawingArea[0] = 100;
    renderer.flags.drawingArea[1] = 100;
    renderer.flags.drawingArea[2] = 4860;
    renderer.flags.drawingArea[3] = 6916;
    renderer.flags.paperArea[2] = 4960;
    renderer.flags.paperArea[3] = 7016;
    renderer.annotation.annotationOn = 1;
    for (SHORT& position : renderer.annotation.switches) position = -1;
  }

  void SetText(WORD id, const std::u16string& text) { SetOverlayText(settings, printer, id, text); }
  void SetFont(WORD id, const LOGFONTW& font) { SetOverlayFont(settings, printer, id, font); }
  // The renderer hands out the settings as they are now.
  void Publish() { renderer.settings = settings; }
};

}  // namespace ui_entry_test
