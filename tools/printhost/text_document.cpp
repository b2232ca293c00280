// Plain UTF-8 text printed as a listing: a monospace face, margins, a form
// feed starts a page, long lines wrap and tabs expand to every eighth column.
// The text is read a piece at a time and each page made when it is drawn, so
// a long file takes the memory of one page.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "documents.h"
#include "host_failure.h"
#include "text_faces.h"

namespace printhost {
namespace {

using Line = std::basic_string<WCHAR>;

constexpr int kTabColumns = 8;
constexpr int kTextPoints10 = 100;  // 10 point
constexpr int kMarginTenthsMm = 150;

// Where a text's bytes come from: its file, read a piece at a time, or bytes
// already in memory. Either can be read again from the start.
class TextBytes {
 public:
  virtual ~TextBytes() = default;
  // Back to the first byte.
  virtual void Rewind() = 0;
  // Up to `capacity` next bytes into `out`; 0 at the end.
  virtual std::size_t Read(char* out, std::size_t capacity) = 0;
};

class MemoryBytes : public TextBytes {
 public:
  explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  void Rewind() override { at_ = 0; }
  std::size_t Read(char* out, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, bytes_.size() - at_);
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The file stays open from the first read to the last, so that a file
// renamed over it meanwhile does not change what is printed.
class FileBytes : public TextBytes {
 public:
  explicit FileBytes(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) FailPrint(path + ": cannot be read (no such file, or no permission)");
  }
  ~FileBytes() override { std::fclose(file_); }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  void Rewind() override {
    if (std::fseek(file_, 0, SEEK_SET) != 0) FailPrint(path_ + ": cannot be read again from its start");
  }
  std::size_t Read(char* out, std::size_t capacity) override {
    const std::size_t n = std::fread(out, 1, capacity, file_);
    if (n == 0 && std::ferror(file_)) FailPrint(path_ + ": cannot be read (a read failed)");
    return n;
  }

 private:
  std::string path_;
  std::FILE* file_;
};

// Decodes UTF-8 a character at a time through a window of the bytes,
// refusing what is not text: invalid sequences, and control characters
// other than tab, line feed, carriage return and form feed (a binary file
// given as text has them early). Errors name the byte in the whole text.
class TextReader {
 public:
  TextReader(std::string name, std::unique_ptr<TextBytes> bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}

  // Back to the first character.
  void Rewind() {
    bytes_->Rewind();
    begin_ = end_ = 0;
    offset_ = 0;
    atEnd_ = false;
    started_ = false;
  }

  // The next character into *code; false at the end of the text.
  bool Next(char32_t* code) {
    if (!started_) {
      started_ = true;
      // A byte-order mark is not part of the text.
      if (Fill(3) >= 3 && std::memcmp(window_ + begin_, "\xEF\xBB\xBF", 3) == 0) Skip(3);
    }
    if (Fill(4) == 0) return false;
    const std::uint64_t at = offset_;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(window_ + begin_);
    const unsigned char b = p[0];
    std::uint32_t value = 0;
    std::size_t length = 1;
    if (b < 0x80) {
      value = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      value = b & 0x1F;
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      value = b & 0x0F;
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      value = b & 0x07;
      length = 4;
    } else {
      NotUtf8(at);
    }
    if (length > end_ - begin_) NotUtf8(at);
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[k] & 0xC0) != 0x80) NotUtf8(at);
      value = (value << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) NotUtf8(at);
    if (value < 0x20 && value != '\t' && value != '\n' && value != '\r' && value != '\f')
      FailPrint(name_ + ": binary data, not text (control byte 0x" + "0123456789abcdef"[value >> 4] +
                "0123456789abcdef"[value & 15] + " at byte " + std::to_string(at) + ")");
    if (value == 0x7F) FailPrint(name_ + ": binary data, not text (byte " + std::to_string(at) + ")");
    Skip(length);
    *code = value;
    return true;
  }

 private:
  static constexpr std::size_t kWindow = 64 * 1024;

  [[noreturn]] void NotUtf8(std::uint64_t at) const {
    FailPrint(name_ + ": not UTF-8 text (byte " + std::to_string(at) + ")");
  }

  // Makes at least `wanted` bytes ready unless the text ends first; the
  // number ready.
  std::size_t Fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || atEnd_) return end_ - begin_;
    std::memmove(window_, window_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < wanted && !atEnd_) {
      const std::size_t n = bytes_->Read(window_ + end_, kWindow - end_);
      if (n == 0) atEnd_ = true;
      end_ += n;
    }
    return end_;
  }

  void Skip(std::size_t n) {
    begin_ += n;
    offset_ += n;
  }

  std::string name_;
  std::unique_ptr<TextBytes> bytes_;
  char window_[kWindow];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t offset_ = 0;
  bool atEnd_ = false;
  bool started_ = false;
};

// Splits a text into pages of at most `rows` lines of `columns` cells as it
// is read: a line feed, a carriage return or both end a line, a form feed
// starts a page, long lines wrap and tabs expand to every eighth column. Only
// the page being made and those finished by the last character are held.
class Pager {
 public:
  Pager(TextReader* reader, std::size_t columns, std::size_t rows)
      : reader_(reader), columns_(columns), rows_(rows) {}

  // The next page's lines into *page; false when the text has no more pages.
  bool Next(std::vector<Line>* page) {
    char32_t c = 0;
    while (ready_.empty() && !ended_) {
      if (reader_->Next(&c)) {
        Take(c);
      } else {
        End();
      }
    }
    if (ready_.empty()) return false;
    *page = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

 private:
  void Take(char32_t c) {
    if (afterReturn_) {
      afterReturn_ = false;
      // A lone carriage return ends a line, as old Mac text does; before a
      // line feed it is part of that line's end.
      if (c != u'\n') {
        EndLine();
        lineOpen_ = false;
      }
    }
    if (c == u'\r') {
      afterReturn_ = true;
    } else if (c == u'\n') {
      EndLine();
      lineOpen_ = false;
    } else if (c == u'\f') {
      if (lineOpen_) EndLine();
      lineOpen_ = false;
      Finish();
    } else {
      const std::size_t cells = static_cast<std::size_t>(ColumnsOf(c));
      if (column_ + cells > columns_ && column_ > 0) EndLine();
      if (c == u'\t') {
        // Never back: a wide character may have overfilled a very narrow line.
        const std::size_t next = std::max(column_, std::min(columns_, (column_ / kTabColumns + 1) * kTabColumns));
        line_.append(next - column_, u' ');
        column_ = next;
      } else if (c >= 0x10000) {
        line_.push_back(static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10)));
        line_.push_back(static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        column_ += cells;
      } else {
        line_.push_back(static_cast<WCHAR>(c));
        column_ += cells;
      }
      lineOpen_ = true;
    }
  }

  void End() {
    if (afterReturn_) {
      afterReturn_ = false;
      EndLine();
      lineOpen_ = false;
    }
    if (lineOpen_) EndLine();
    // A form feed at the very end starts no empty page.
    if (finished_ == 0 || !current_.empty()) Finish();
    ended_ = true;
  }

  void EndLine() {
    if (current_.size() == rows_) Finish();
    current_.push_back(std::move(line_));
    line_.clear();
    column_ = 0;
  }

  void Finish() {
    ready_.push_back(std::move(current_));
    current_.clear();
    ++finished_;
  }

  TextReader* reader_;
  std::size_t columns_;
  std::size_t rows_;
  std::vector<Line> current_;
  std::deque<std::vector<Line>> ready_;
  std::size_t finished_ = 0;
  Line line_;
  std::size_t column_ = 0;
  bool lineOpen_ = false;
  bool afterReturn_ = false;
  bool ended_ = false;
};

class TextDocument : public Document {
 public:
  // Reads the whole text once, so that what is not text is refused before
  // anything is drawn.
  TextDocument(const std::string& name, std::unique_ptr<TextBytes> bytes) : name_(name), reader_(name, std::move(bytes)) {
    char32_t c = 0;
    while (reader_.Next(&c)) {
    }
  }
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
    columns_ = static_cast<std::size_t>(std::max(1, static_cast<int>((right - left_) / tm.tmAveCharWidth)));
    rows_ = static_cast<std::size_t>(std::max(1, static_cast<int>((bottom - top_) / lineHeight_)));
    // The pages are counted in a pass of their own and made again one at a
    // time as they are drawn: memory stays that of one page.
    Restart();
    std::vector<Line> lines;
    pageCount_ = 0;
    while (pager_->Next(&lines)) ++pageCount_;
    Restart();
  }

  int PageCount() const override { return pageCount_; }

  void DrawPage(HDC dc, int page) override {
    const DrawCheck check(page);
    if (pager_ == nullptr || page < nextPage_) Restart();
    std::vector<Line> lines;
    while (nextPage_ <= page) {
      if (!pager_->Next(&lines)) FailPrint(name_ + ": the file changed while it was printed");
      ++nextPage_;
    }
    HGDIOBJ old = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int y = top_;
    for (const Line& line : lines) {
      if (!line.empty()) DrawLine(dc, line, y, check);
      y += lineHeight_;
    }
    SelectObject(dc, old);
  }

 private:
  // Pages made again from the text's start.
  void Restart() {
    reader_.Rewind();
    pager_ = std::make_unique<Pager>(&reader_, columns_, rows_);
    nextPage_ = 0;
  }

  // The character starting at text[i] (a surrogate pair read whole).
  static char32_t CodeAt(const std::basic_string<WCHAR>& text, std::size_t i) {
    const WCHAR c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return c;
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
  TextReader reader_;
  std::unique_ptr<Pager> pager_;
  int nextPage_ = 0;
  int pageCount_ = 0;
  std::size_t columns_ = 1;
  std::size_t rows_ = 1;
  HFONT font_ = nullptr;
  std::map<std::string, HFONT> fallbacks_;
  TextFaces faces_;
  int cellWidth_ = 1;
  int left_ = 0;
  int top_ = 0;
  int lineHeight_ = 1;
};

}  // namespace

std::unique_ptr<Document> MakeTextDocument(const std::string& name, const std::string& bytes) {
  return std::make_unique<TextDocument>(name, std::make_unique<MemoryBytes>(bytes));
}

std::unique_ptr<Document> OpenTextDocument(const std::string& path) {
  return std::make_unique<TextDocument>(path, std::make_unique<FileBytes>(path));
}

}  // namespace printhost
