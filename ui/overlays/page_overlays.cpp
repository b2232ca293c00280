// The overlays of a page: the renderer says which ones the page gets, and
// they are drawn between the escapes that tell it what is being drawn.
#include "overlays/page_overlays.h"

#include <cstring>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "escape_protocol.h"
#include "event_settings.h"
#include "le_bytes.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr INT kWatermarkTextChars = 66;
constexpr INT kBitmapPathChars = MAX_PATH + 1;
constexpr INT kPageAffixChars = 20;
// The words before and after the page number and the number itself.
constexpr INT kPageNumberChars = 2 * kPageAffixChars + 12;
constexpr INT kLineChars = 1024;
constexpr WCHAR kFieldSeparator[] = TEXT(" : ");

// An unreadable number comes back as 0, which callers cannot tell from a stored 0. A watermark
// then goes in the drawing area, its bitmap is copied rather than combined, and a bitmap scale of
// 0 draws nothing.
INT NumberOf(WORD wId, LPVOID pSettings) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pSettings, nullptr, &value) ? value : 0;
}

// A font setting; a zeroed record when it cannot be read.
LOGFONTW FontOf(WORD wId, LPVOID pSettings) {
  LOGFONTW font{};
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The type is checked because the value is used as a pointer only for a font. The copy takes the
  // smaller of the two sizes, so a shorter record leaves the remaining members zero and a longer
  // one cannot overrun the structure.
  if (DMAC_GetValue(wId, pSettings, nullptr, &type, &size, &value) == DMA_OK && type == DMA_TYPE_FONT &&
      value != 0 && size > 0)
    std::memcpy(&font, reinterpret_cast<const void*>(value),
                static_cast<size_t>(size) < sizeof font ? static_cast<size_t>(size) : sizeof font);
  return font;
}

// Sends one of the two drawing-mode escapes with u32 dwOn; its answer.
INT SendDrawingMode(HDC hdc, INT nEscape, DWORD dwOn) {
  BYTE input[sizeof(DWORD)];
  LE_WriteDword(input, dwOn);
  BYTE output[sizeof(DWORD)] = {};
  return ExtEscape(hdc, nEscape, sizeof input, reinterpret_cast<LPCSTR>(input), sizeof output,
                   reinterpret_cast<LPSTR>(output));
}

// Appends a field's text, read no further than its field, to the line.
void AppendField(LPWSTR pszLine, INT* pnLength, const WCHAR* pField, INT cchField) {
  // Stops at a terminator, at the field's end or at 1023 characters in the line, whichever comes
  // first. The last place stays free for the terminator written below; text beyond it is dropped.
  for (INT i = 0; i < cchField && pField[i] != 0 && *pnLength < kLineChars - 1; ++i)
    pszLine[(*pnLength)++] = pField[i];
  pszLine[*pnLength] = 0;
}

struct FieldText {
  const WCHAR* text;
  INT chars;
};

}  // namespace

INT DOCEV_DrawPageOverlays(HDC hdc, DWORD dwPhase) {
  if (hdc == nullptr) return -1;
  BYTE phase[sizeof(DWORD)];
  LE_WriteDword(phase, dwPhase);
  EscOverlayFlags flags{};
  // An escape that is unsupported or refused counts as a page without overlays, not as a failure.
  if (ExtEscape(hdc, DRVESC_QUERY_PAGE_OVERLAY, sizeof phase, reinterpret_cast<LPCSTR>(phase), sizeof flags,
                reinterpret_cast<LPSTR>(&flags)) <= 0)
    return 1;
  if (flags.sheetWatermark == 0 && flags.pageWatermark == 0 && flags.annotation == 0) return 1;
  BYTE settings[DMA_SETTINGS_BUFFER_SIZE];
  if (ExtEscape(hdc, DRVESC_GET_SETTINGS, 0, nullptr, sizeof settings, reinterpret_cast<LPSTR>(settings)) <=
      0)
    return 1;

  // At the document's end the sheet's watermark and the annotation go on a
  // page of their own, started once for both.
  bool pageStarted = false;
  // Outside phase 1 this succeeds without starting anything, because the drawing goes on the page
  // already open. In phase 1 the first call starts the page and a second one reuses it;
  // pageStarted is set only after StartPage succeeds.
  auto startPage = [&]() {
    if (dwPhase != 1 || pageStarted) return true;
    if (StartPage(hdc) <= 0) return false;
    pageStarted = true;
    return true;
  };
  INT result = 1;
  if (flags.pageWatermark != 0) result = DOCEV_DrawWatermark(hdc, settings, &flags);
  if (flags.sheetWatermark != 0) result = startPage() ? DOCEV_DrawWatermark(hdc, settings, &flags) : -1;
  if (flags.annotation != 0) result = startPage() ? DOCEV_DrawAnnotation(hdc, settings, &flags) : -1;
  // Only a page started here is ended here, also when a drawing on it failed.
  if (pageStarted) EndPage(hdc);
  return result;
}

INT DOCEV_DrawWatermark(HDC hdc, LPVOID pSettings, const EscOverlayFlags* pFlags) {
  if (hdc == nullptr || pSettings == nullptr || pFlags == nullptr) return -1;
  WCHAR text[kWatermarkTextChars];
  WCHAR path[kBitmapPathChars];
  DOCEV_ReadText(OVERLAY_SET_WATERMARK_TEXT, pSettings, nullptr, text, kWatermarkTextChars);
  DOCEV_ReadText(OVERLAY_SET_BITMAP_PATH, pSettings, nullptr, path, kBitmapPathChars);
  if (text[0] == 0 && path[0] == 0) return 1;
  // Sent only once there is something to draw. No path between here and the closing escape returns
  // early, so the mode is switched off again even when the drawing fails.
  if (SendDrawingMode(hdc, DRVESC_WATERMARK_DRAWING, 1) <= 0) return -1;

  const INT resolution = NumberOf(OVERLAY_SET_RESOLUTION, pSettings);
  const bool inDrawingArea = NumberOf(OVERLAY_SET_WATERMARK_ON_PAGE, pSettings) == 0;
  // The position setting counts only in the drawing area. On the paper area the position is 0,
  // which repeats the watermark.
  const WORD position =
      inDrawingArea ? static_cast<WORD>(NumberOf(OVERLAY_SET_WATERMARK_POSITION, pSettings)) : WORD{0};
  const INT area = inDrawingArea ? OVERLAY_DRAWING_AREA : OVERLAY_PAPER_AREA;
  INT result;
  // Text wins: the bitmap is drawn only when the text is empty.
  if (text[0] == 0) {
    // With SRCAND the white parts of the bitmap leave the page as it is; SRCCOPY covers it.
    const DWORD rop = NumberOf(OVERLAY_SET_BITMAP_AND, pSettings) != 0 ? SRCAND : SRCCOPY;
    result = DOCEV_DrawOverlayBitmap(hdc, pFlags, resolution, position, path, rop,
                                     NumberOf(OVERLAY_SET_BITMAP_SCALE, pSettings), area,
                                     NumberOf(OVERLAY_SET_COLOR_MODE, pSettings) == 1);
  } else {
    const LOGFONTW font = FontOf(OVERLAY_SET_WATERMARK_FONT, pSettings);
    result = DOCEV_DrawOverlayText(hdc, pFlags, resolution, position, &font, text,
                                   static_cast<COLORREF>(NumberOf(OVERLAY_SET_WATERMARK_COLOR, pSettings)),
                                   NumberOf(OVERLAY_SET_WATERMARK_FRAME, pSettings), area);
  }
  SendDrawingMode(hdc, DRVESC_WATERMARK_DRAWING, 0);
  return result;
}

INT DOCEV_DrawAnnotation(HDC hdc, LPVOID pSettings, const EscOverlayFlags* pFlags) {
  if (hdc == nullptr || pSettings == nullptr || pFlags == nullptr) return -1;
  EscAnnotationBlock block{};
  if (ExtEscape(hdc, DRVESC_GET_ANNOTATION, 0, nullptr, sizeof block, reinterpret_cast<LPSTR>(&block)) <= 0)
    return -1;
  if (block.annotationOn == 0) return 1;
  if (SendDrawingMode(hdc, DRVESC_ANNOTATION_DRAWING, 1) <= 0) return -1;

  const COLORREF color = static_cast<COLORREF>(NumberOf(OVERLAY_SET_ANNOTATION_COLOR, pSettings));
  const INT resolution = NumberOf(OVERLAY_SET_RESOLUTION, pSettings);
  const LOGFONTW font = FontOf(OVERLAY_SET_ANNOTATION_FONT, pSettings);
  // The number between the resource file's words before and after it, so
  // that each language puts "page" where it reads: "Page 3", "3 ページ".
  WCHAR prefix[kPageAffixChars + 1] = {};
  // Both affixes start empty, so without a resource module the number is printed alone.
  WCHAR suffix[kPageAffixChars + 1] = {};
  const HMODULE resources = UTIL_ResourceModule();
  if (resources != nullptr) {
    LoadStringW(resources, OVERLAY_IDS_PAGE_PREFIX, prefix, kPageAffixChars + 1);
    LoadStringW(resources, OVERLAY_IDS_PAGE_SUFFIX, suffix, kPageAffixChars + 1);
  }
  // Two affixes of at most 20 characters, up to 11 for a number such as -2147483648 and the
  // terminator make 52, so wsprintfW stays inside the buffer.
  WCHAR pageNumber[kPageNumberChars];
  wsprintfW(pageNumber, TEXT("%s%d%s"), prefix, static_cast<INT>(block.pageNumber), suffix);

  constexpr INT kFields = 6;
  constexpr INT kUserAndHost = 1;
  // The order must match block.switches, which is read with the same index, and kUserAndHost must
  // stay the index of userAndHost.
  const FieldText fields[kFields] = {
      {block.userName, ESC_ANNOTATION_USER_CHARS},
      {block.userAndHost, ESC_ANNOTATION_HOST_CHARS},
      {block.documentName, ESC_ANNOTATION_DOCUMENT_CHARS},
      {pageNumber, kPageNumberChars},
      {block.date, ESC_ANNOTATION_DATE_CHARS},
      {block.time, ESC_ANNOTATION_TIME_CHARS},
  };
  bool done[kFields] = {};
  // With nothing to print the page is still well: only a failed drawing fails it.
  INT result = 1;
  // Fields with the same switch value share one line, and -1 leaves a field out. With switches 5,
  // -1, 5, 7, -1, -1 the first pass joins user name and document name with the separator, the
  // third is skipped as done, and the fourth draws the page number on its own.
  for (INT i = 0; i < kFields && result == 1; ++i) {
    if (done[i] || block.switches[i] == -1) continue;
    WCHAR line[kLineChars];
    INT length = 0;
    line[0] = 0;
    AppendField(line, &length, fields[i].text, fields[i].chars);
    for (INT j = i + 1; j < kFields; ++j) {
      if (done[j] || block.switches[j] != block.switches[i]) continue;
      // Marked before the test for empty text, so an empty user and host adds no stray separator
      // here and gets no line of its own later.
      done[j] = true;
      if (j == kUserAndHost && fields[j].text[0] == 0) continue;
      AppendField(line, &length, kFieldSeparator, 3);
      AppendField(line, &length, fields[j].text, fields[j].chars);
    }
    // The shared switch value is also the line's position on the paper.
    result = DOCEV_DrawOverlayText(hdc, pFlags, resolution, static_cast<WORD>(block.switches[i]), &font, line,
                                   color, OVERLAY_FRAME_NONE, OVERLAY_PAPER_AREA);
  }
  SendDrawingMode(hdc, DRVESC_ANNOTATION_DRAWING, 0);
  return result;
}
