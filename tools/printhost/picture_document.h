// A picture as a document: one page, the picture turned as its EXIF
// orientation says, scaled to fit the printable area and centred. A JPEG the
// printer can decode goes into the job as its own bytes, through the
// driver's JPEG escape; any other picture is decoded and drawn in bands.
#pragma once

#include <memory>
#include <string>

#include "documents.h"
#include "picture_reader.h"

namespace printhost {

// Reads the picture's header from the file at `path`; a damaged or too
// large picture fails the print with the path and the problem. The pixels
// are read as the page is drawn.
std::unique_ptr<Document> MakePictureDocument(const std::string& path, PictureFormat format);

// The destination of a picture of w x h fitted into an area of areaW x areaH
// pixels (as wide or as tall as the area, aspect kept) and centred in it.
RECT FitPicture(std::uint32_t w, std::uint32_t h, int areaW, int areaH);

// Draws a DIB into a destination rectangle of the DC with StretchDIBits.
void DrawPicture(HDC dc, const Picture& picture, const RECT& to, const DrawCheck& check);

// Sends a JPEG file's bytes (the file at `path`, of the facts read) into the
// job through the driver's JPEG escape, to the destination `to`. False when
// the driver does not take it (the family or the feature unavailable, or
// the first part refused), with nothing drawn; a later part refused fails
// the print.
bool SendJpegFile(HDC dc, const std::string& path, const PictureFacts& facts, const RECT& to,
                  const DrawCheck& check);

}  // namespace printhost
