// Plain UTF-8 text printed as a listing: a monospace face, margins, a form
// feed starts a page, long lines wrap and tabs expand to every eighth column.
#include <algorithm>
#include <map>

#include "documents.h"
#include "host_failure.h"
#include "text_faces.h"

namespace printhost {
namespace {

using Line = std::basic_string<WCHAR>;

constexpr int kTabColumns = 8;
constexpr int kTextPoints10 = 100;  // 10 point
constexpr int kMarginTenthsMm = 150;

// Decodes UTF-8 into UTF-16, refusing what is not text: invalid sequences,
// and control characters other than tab, line feed, carriage return and
// form feed (a binary file given as text has them early).
std::basic_string<WCHAR> DecodeText(const std::string& path, const std::string& bytes) {
  std::basic_string<WCHAR> out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  // A byte-order mark is not part of the text.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    std::uint32_t code = 0;
    std::size_t length = 1;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      code = b & 0x1F;
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code = b & 0x0F;
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code = b & 0x07;
      length = 4;
    } else {
      FailPrint(path + ": not UTF-8 text (byte " + std::to_string(i) + ")");
    }
    if (length > bytes.size() - i) FailPrint(path + ": not UTF-8 text (byte " + std::to_string(i) + ")");
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) FailPrint(path + ": not UTF-8 text (byte " + std::to_string(i) + ")");
      code = (code << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      FailPrint(path + ": not UTF-8 text (byte " + std::to_string(i) + ")");
    if (code < 0x20 && code != '\t' && code != '\n' && code != '\r' && code != '\f')
      FailPrint(path + ": binary data, not text (control byte 0x" + "0123456789abcdef"[code >> 4] +
                "0123456789abcdef"[code & 15] + " at byte " + std::to_string(i) + ")");
    if (code == 0x7F) FailPrint(path + ": binary data, not text (byte " + std::to_string(i) + ")");
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<WCHAR>(0xD800 + (code >> 10)));
      out.push_back(static_cast<WCHAR>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<WCHAR>(code));
    }
    i += length;
  }
  return out;
}

class TextDocument : public Document {
 public:
  TextDocument(std::string name, std::basic_string<WCHAR> text)
      : name_(std::move(name)), text_(std::move(text)) {}
  ~TextDocument() override {
    if (font_ != nullptr) DeleteObject(font_);
    for (auto& [family, font] : fallbacks_) DeleteObject(font);
  }

  std::string Kind() const override { return "text"; }
  std::string Warning() const override { return MissingGlyphWarning(faces_.Missing(), faces_.MissingCount()); }

  void Layout(HDC dc) override {
    const PageFrame f = FrameOf(dc);
    if (font_ == nullptr) font_ = MakeFont(dc, TEXT("Courier New"), kTextPoints10);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW tm{};
    const BOOL measured = GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    if (!measured || tm.tmAveCharWidth <= 0 || tm.tmHeight <= 0)
      FailPrint("the printer DC cannot measure its monospace font (GetTextMetricsW)");
    // The margins are measured from the sheet's edge, but never leave the
    // printable area.
    const int marginX = MulDiv(kMarginTenthsMm, f.dpiX, 254);
    const int marginY = MulDiv(kMarginTenthsMm, f.dpiY, 254);
    left_ = std::max(0, marginX - f.offsetX);
    top_ = std::max(0, marginY - f.offsetY);
    const int right = std::min(f.width, f.sheetWidth - marginX - f.offsetX);
    const int bottom = std::min(f.height, f.sheetHeight - marginY - f.offsetY);
    lineHeight_ = tm.tmHeight + tm.tmExternalLeading;
    cellWidth_ = tm.tmAveCharWidth;
    const int columns = std::max(1, static_cast<int>((right - left_) / tm.tmAveCharWidth));
    const int rows = std::max(1, static_cast<int>((bottom - top_) / lineHeight_));
    Paginate(static_cast<std::size_t>(columns), static_cast<std::size_t>(rows));
  }

  int PageCount() const override { return static_cast<int>(pages_.size()); }

  void DrawPage(HDC dc, int page) override {
    const DrawCheck check(page);
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int y = top_;
    for (const Line& line : pages_[static_cast<std::size_t>(page)]) {
      if (!line.empty()) DrawLine(dc, line, y, check);
      y += lineHeight_;
    }
    SelectObject(dc, old);
  }

 private:
  // Splits the text into pages of at most `rows` lines of `columns`
  // characters.
  void Paginate(std::size_t columns, std::size_t rows) {
    pages_.assign(1, {});
    Line line;
    std::size_t column = 0;
    const auto endLine = [&] {
      if (pages_.back().size() == rows) pages_.emplace_back();
      pages_.back().push_back(line);
      line.clear();
      column = 0;
    };
    bool lineOpen = false;
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const WCHAR c = text_[i];
      if (c == u'\r') {
        if (i + 1 < text_.size() && text_[i + 1] == u'\n') continue;
        endLine();  // a lone carriage return ends a line, as old Mac text does
        lineOpen = false;
      } else if (c == u'\n') {
        endLine();
        lineOpen = false;
      } else if (c == u'\f') {
        if (lineOpen) endLine();
        lineOpen = false;
        pages_.emplace_back();
      } else {
        const int cells = CellsAt(i);
        if (column + static_cast<std::size_t>(cells) > columns && column > 0) endLine();
        if (c == u'\t') {
          const std::size_t next = std::min(columns, (column / kTabColumns + 1) * kTabColumns);
          line.append(next - column, u' ');
          column = next;
        } else {
          line.push_back(c);
          column += static_cast<std::size_t>(cells);
        }
        lineOpen = true;
      }
    }
    if (lineOpen) endLine();
    // A form feed at the very end starts no empty page.
    if (pages_.size() > 1 && pages_.back().empty()) pages_.pop_back();
  }

  // The character starting at text_[i] (a surrogate pair read whole).
  static char32_t CodeAt(const std::basic_string<WCHAR>& text, std::size_t i) {
    const WCHAR c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return c;
  }
  // Columns of the text's unit at i: the second half of a surrogate pair
  // takes none of its own.
  int CellsAt(std::size_t i) const {
    const WCHAR c = text_[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return 0;
    return ColumnsOf(CodeAt(text_, i));
  }

  // Draws one line on the listing's grid: runs of characters one face
  // draws, each character in its columns, faces chosen per character.
  void DrawLine(HDC dc, const Line& line, int y, const DrawCheck& check) {
    std::size_t start = 0;
    int column = 0;
    while (start < line.size()) {
      const std::string family = faces_.FamilyOf(CodeAt(line, start));
      std::vector<INT> dx;
      std::size_t end = start;
      int runColumns = 0;
      while (end < line.size()) {
        const char32_t code = CodeAt(line, end);
        const std::size_t units = code >= 0x10000 ? 2 : 1;
        if (end > start && faces_.FamilyOf(code) != family) break;
        const int cells = ColumnsOf(code);
        dx.push_back(cells * cellWidth_);
        if (units == 2) dx.push_back(0);
        runColumns += cells;
        end += units;
      }
      if (family.empty() && runColumns == static_cast<int>(end - start)) {
        // The listing's own face at its own advances, as a plain line is drawn.
        check(TextOutW(dc, left_ + column * cellWidth_, y, line.data() + start, static_cast<int>(end - start)),
              "TextOutW");
      } else {
        HGDIOBJ old = SelectObject(dc, family.empty() ? font_ : FallbackFont(dc, family));
        check(ExtTextOutW(dc, left_ + column * cellWidth_, y, 0, nullptr, line.data() + start,
                          static_cast<UINT>(end - start), dx.data()),
              "ExtTextOutW");
        SelectObject(dc, old);
      }
      column += runColumns;
      start = end;
    }
  }

  HFONT FallbackFont(HDC dc, const std::string& family) {
    auto found = fallbacks_.find(family);
    if (found != fallbacks_.end()) return found->second;
    const std::basic_string<WCHAR> face = WideName(family);
    HFONT font = MakeFont(dc, face.c_str(), kTextPoints10);
    fallbacks_.emplace(family, font);
    return font;
  }

  // A UTF-8 family name as UTF-16.
  static std::basic_string<WCHAR> WideName(const std::string& utf8) {
    std::basic_string<WCHAR> out;
    for (std::size_t i = 0; i < utf8.size();) {
      const unsigned char b = static_cast<unsigned char>(utf8[i]);
      const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
      for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      if (code >= 0x10000) {
        out.push_back(static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10)));
        out.push_back(static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF)));
      } else {
        out.push_back(static_cast<WCHAR>(code));
      }
      i += length;
    }
    return out;
  }

  std::string name_;
  std::basic_string<WCHAR> text_;
  HFONT font_ = nullptr;
  std::map<std::string, HFONT> fallbacks_;
  TextFaces faces_;
  int cellWidth_ = 1;
  std::vector<std::vector<Line>> pages_;
  int left_ = 0;
  int top_ = 0;
  int lineHeight_ = 1;
};

}  // namespace

std::unique_ptr<Document> MakeTextDocument(const std::string& name, const std::string& bytes) {
  return std::make_unique<TextDocument>(name, DecodeText(name, bytes));
}

}  // namespace printhost
