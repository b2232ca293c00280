// A picture as a document: one page, the picture scaled to fit the printable
// area and centred.
#pragma once

#include <memory>
#include <string>

#include "documents.h"
#include "picture_reader.h"

namespace printhost {

// Decodes the file's bytes; a damaged or too large picture fails the print
// with the path and the problem.
std::unique_ptr<Document> MakePictureDocument(const std::string& path, const std::string& bytes,
                                              PictureFormat format);

// The destination of a picture of w x h fitted into an area of areaW x areaH
// pixels (as wide or as tall as the area, aspect kept) and centred in it.
RECT FitPicture(std::uint32_t w, std::uint32_t h, int areaW, int areaH);

// Draws a DIB into a destination rectangle of the DC with StretchDIBits.
void DrawPicture(HDC dc, const Picture& picture, const RECT& to, const DrawCheck& check);

}  // namespace printhost
