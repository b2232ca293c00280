// The documents the host prints: the built-in sample, a plain-text file and a
// picture. Each lays itself out on the printer DC once it exists and draws
// one page at a time with ordinary GDI calls, as an application would.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace printhost {

// The system's words for a file error, as the C library says them; null for
// other errors.
const char* FileErrorWords(DWORD error);

// Fails the print at a step the driver could not do, for the user: what
// could not be done ("finish page 2"), why in words when the last error is
// one we can name or that the driver gave no reason when it set none, then
// the call (`call`) with its last error for whoever looks further.
[[noreturn]] void FailDriverStep(const std::string& what, const char* call);

// Calls a GDI drawing function's answer; a refused call fails the print
// with the call's name, the page and the last error.
class DrawCheck {
 public:
  explicit DrawCheck(int page) : page_(page) {}
  void operator()(BOOL ok, const char* call) const;
  int page() const { return page_; }

 private:
  int page_;
};

class Document {
 public:
  virtual ~Document() = default;
  // What it is, for the summary ("sample", "text", "PNG picture", ...).
  virtual std::string Kind() const = 0;
  // The orientation the whole document asks for (DMORIENT_*), 0 for none;
  // an orientation option given by the user wins.
  virtual SHORT PreferredOrientation() const { return 0; }
  // Lays the document out for the DC's printable area and resolution.
  virtual void Layout(HDC dc) = 0;
  virtual int PageCount() const = 0;
  // The orientation of one page (0-based) when it differs from the
  // document's (a landscape page in a portrait document), else 0.
  virtual SHORT PageOrientation(int page) const {
    (void)page;
    return 0;
  }
  virtual void DrawPage(HDC dc, int page) = 0;
  // What the summary line should add once the pages are drawn ("JPEG sent
  // as JPEG"), or "".
  virtual std::string Note() const { return std::string(); }
  // A warning for standard error once the pages are drawn ("3 characters
  // have no glyph ..."), or "".
  virtual std::string Warning() const { return std::string(); }
};

// The three-page sample that shows what the driver does.
std::unique_ptr<Document> MakeSampleDocument();

// The document in a file: a PNG or JPEG picture by its signature, else plain
// UTF-8 text. An unreadable, empty, binary or damaged file fails the print
// with a line naming the path and what was wrong.
std::unique_ptr<Document> OpenDocumentFile(const std::string& path);

// Plain text already read (for the tests and the benchmark): UTF-8 bytes.
std::unique_ptr<Document> MakeTextDocument(const std::string& name, const std::string& bytes);
// Plain text in a file, read a piece at a time: once to check it is text,
// then again for each pass over its pages. Memory does not grow with it.
std::unique_ptr<Document> OpenTextDocument(const std::string& path);

// The printable area of a DC in device pixels and its resolution.
struct PageFrame {
  int width = 0;
  int height = 0;
  int dpiX = 0;
  int dpiY = 0;
  int offsetX = 0;  // of the printable area from the sheet's edge
  int offsetY = 0;
  int sheetWidth = 0;
  int sheetHeight = 0;
};
PageFrame FrameOf(HDC dc);

// A font of a face at a size in points for the DC's resolution.
HFONT MakeFont(HDC dc, const WCHAR* face, int points10, int weight = FW_NORMAL, bool italic = false);

}  // namespace printhost
