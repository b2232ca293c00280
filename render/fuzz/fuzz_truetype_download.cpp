// Font files of any bytes (TrueType and collections, as documents embed them)
// through the table reader, the TrueType header and the character records,
// written into a file sink. The input is copied to an exact-size buffer so
// that a read past its end is caught.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device_record.h"
#include "fonts/font_download.h"
#include "fonts/truetype_tables.h"
#include "output/output_channel.h"
#include "pclxl/xl_state_cache.h"

namespace {

void SendRun(DeviceRecord* pdev, const TrueTypeTables* tables, const std::uint8_t* data, std::size_t size,
             BOOL shortHeader) {
  FontNameRecord name{};
  FONT_NameTrueTypeFont(TEXT("Fuzz"), shortHeader ? FM_SEL_BOLD : FM_SEL_REGULAR, &name);
  // Glyphs 0..15, then the input's own words (glyphs outside the font too).
  std::vector<WORD> values;
  for (WORD g = 0; g < 16; ++g) values.push_back(g);
  for (std::size_t i = 0; i + 1 < size && values.size() < 48; i += 97) {
    values.push_back(static_cast<WORD>((data[i] << 8) | data[i + 1]));
  }
  const DWORD count = static_cast<DWORD>(values.size());
  if (FONT_EnsureFontDownloaded(pdev, FONT_METHOD_TRUETYPE, count, &name, tables) != 0) return;
  pdev->downloadedFonts.head->shortHeader = shortHeader;
  FONT_DownloadGlyphs(pdev, nullptr, nullptr, count, nullptr, &name, tables, values.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x400000) return 0;
  std::vector<BYTE> file(data, data + size);
  file.shrink_to_fit();
  TrueTypeTables tables{};
  const bool named = TT_ReadTables(file.data(), static_cast<DWORD>(size), TEXT("DejaVu Serif"), &tables) == 0;
  if (!named && TT_ReadTables(file.data(), static_cast<DWORD>(size), TEXT(""), &tables) != 0) return 0;

  auto pdev = std::make_unique<DeviceRecord>();
  pdev->signature = PDEV_SIGNATURE;
  pdev->signatureTail = PDEV_SIGNATURE;
  OutputChannel* channel = OUT_CreateChannel(nullptr);
  if (channel == nullptr) return 0;
  if (OUT_OpenFile(channel, TEXT("C:\\Windows\\Temp\\fuzz_truetype.bin"), nullptr, 1) == 0) {
    pdev->outputChannel = channel;
    XL_MarkStateUnknown(pdev.get());
    SendRun(pdev.get(), &tables, data, size, FALSE);
    SendRun(pdev.get(), &tables, data, size, TRUE);
    FONT_RemoveDownloadedFonts(pdev.get());
  }
  OUT_Destroy(channel);
  return 0;
}
