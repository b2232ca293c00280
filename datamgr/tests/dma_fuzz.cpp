// Drives the DMA_ functions that take a caller's bytes: the user-record
// import, the text setters and the splitter of an exchange file read back.
// Built twice: against the wide data manager and in the ANSI configuration.
// Every buffer is exactly as large as the function may read or write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dma_functions.h"
#include "dma_records.h"
#include "doc_prop_split.h"
#include "le_bytes.h"
#include "stores/fax_list_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const BYTE operation = data[0] % 4;
  const BYTE* rest = data + 1;
  const size_t restSize = size - 1;

  if (operation == 0) {
    // The splitter: every block it reports lies inside the file, in order.
    std::vector<BYTE> file(rest, rest + restSize);
    DocPropBlocks blocks{};
    const INT result = DMX_SplitDocProp(file.data(), static_cast<DWORD>(file.size()), &blocks);
    if (result == DMA_RESULT_OK) {
      const uint64_t total = uint64_t{blocks.cbDevice} + blocks.cbTmbInfo + blocks.cbFaxList;
      if (total > file.size()) std::abort();
      if (blocks.cbTmbInfo != 0 && blocks.cbDevice == 0) std::abort();
      if (blocks.cbFaxList != 0 && (blocks.cbFaxList - FAXR_HEADER_SIZE) % FAXR_ENTRY_SIZE != 0) std::abort();
    } else if (result != DMA_RESULT_LAYOUT) {
      std::abort();
    }
    return 0;
  }

  std::vector<BYTE> settings(DM_DEVMODE_SIZE + DM_EXTENSION_SIZE, 0);
  std::vector<BYTE> printer(DM_PRINTER_SETTINGS_SIZE, 0);
  std::vector<BYTE> faxList(DMX_FaxHeaderLayout().cbHeader, 0);
  DmaContext context{};
  context.pSettings = settings.data();
  context.pPrinterSettings = printer.data();
  context.pFaxList = faxList.data();

  if (operation == 1) {
    // A user record of any version, sized as the current record.
    const DmaUserRecordLayout& layout = DMX_UserRecordLayout();
    std::vector<BYTE> record(layout.cbRecord, 0);
    std::memcpy(record.data(), rest, restSize < record.size() ? restSize : record.size());
    const INT result = DMA_SetUserSettingInfo(&context, record.data());
    if (result != DMA_RESULT_OK && result != DMA_RESULT_FAILED) std::abort();
    return 0;
  }

  // A text setter: public identifier, declared length, then the text in an
  // exact buffer of that length.
  if (restSize < 4) return 0;
  const DWORD publicId = LE_ReadWord(rest);
  const DWORD declared = rest[2] | ((rest[3] & 0x03) << 8);
  std::vector<char> text(rest + 4, rest + restSize);
  if (operation == 2) {
    text.resize(declared);
    const INT result = DMA_SetStringData(&context, publicId, text.empty() ? nullptr : text.data(), declared);
    if (result > 1 || result < -10) std::abort();
  } else {
    text.push_back(0);
    DMA_SetStringData_StrLength(&context, publicId, text.data());
    DWORD length = 0;
    DMA_GetStringData_StrLength(&context, publicId, nullptr, &length);
    std::vector<char> out(length);
    DMA_GetStringData_StrLength(&context, publicId, out.empty() ? nullptr : out.data(), &length);
  }
  return 0;
}
