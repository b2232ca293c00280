// What the documents share: the draw check, the page frame, fonts, and
// opening a document file by what its bytes are.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "documents.h"
#include "host_failure.h"
#include "picture_document.h"

namespace printhost {

// The system's words for a file error the spooler met putting the job into
// its output file, as the C library says them; null for other errors.
const char* FileErrorWords(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "No such file or directory";
    case ERROR_WRITE_FAULT:
      return "Input/output error";
    default:
      return nullptr;
  }
}

// A step of the print the driver failed, for the user: what could not be
// done, why in words when the last error is one we can name ("gave no
// reason" when the driver set none), and the call with its last error for
// whoever looks further. `what` is "finish page 2" and the like.
void FailDriverStep(const std::string& what, const char* call) {
  const DWORD error = GetLastError();
  const char* words = FileErrorWords(error);
  if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) words = "Not enough memory";
  std::string text = "the driver could not " + what;
  if (error == ERROR_SUCCESS) {
    text += " and gave no reason";
  } else if (words != nullptr) {
    text += std::string(": ") + words;
  }
  FailPrint(text + " (" + call + " failed, last error " + std::to_string(error) + ")");
}

void DrawCheck::operator()(BOOL ok, const char* call) const {
  // Cleared after each call that worked, so a refusal that sets no last
  // error shows none rather than an older call's.
  if (ok) {
    SetLastError(ERROR_SUCCESS);
    return;
  }
  FailDriverStep("draw on page " + std::to_string(page_ + 1), call);
}

PageFrame FrameOf(HDC dc) {
  PageFrame f;
  f.width = GetDeviceCaps(dc, HORZRES);
  f.height = GetDeviceCaps(dc, VERTRES);
  f.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  f.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  f.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  f.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  f.sheetWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  f.sheetHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  if (f.width <= 0 || f.height <= 0 || f.dpiX <= 0 || f.dpiY <= 0)
    FailPrint("the printer DC has no printable area (GetDeviceCaps)");
  return f;
}

HFONT MakeFont(HDC dc, const WCHAR* face, int points10, int weight, bool italic) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(points10, GetDeviceCaps(dc, LOGPIXELSY), 720);
  lf.lfWeight = weight;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  HFONT font = CreateFontIndirectW(&lf);
  if (font == nullptr)
    FailPrint("CreateFontIndirectW failed (last error " + std::to_string(GetLastError()) + ")");
  return font;
}

std::unique_ptr<Document> OpenDocumentFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) FailPrint(path + ": cannot be read (it is a folder)");
  // A picture is known by its first bytes; either kind is read as it is
  // drawn.
  std::string head(8, '\0');
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) FailPrint(path + ": cannot be read (no such file, or no permission)");
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (head.empty()) FailPrint(path + ": the file is empty, there is nothing to print");
  const PictureFormat format = SniffPicture(head);
  if (format != PictureFormat::kNone) return MakePictureDocument(path, format);
  return OpenTextDocument(path);
}

}  // namespace printhost
