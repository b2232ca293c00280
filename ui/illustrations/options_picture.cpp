// Pictures of the model database: the printer with its installed options
// (one layer per image record whose conditions hold for the current
// settings), the model picture and the main page's product image.
#include <cstring>

#include "dm_client.h"
#include "illustrations/picture_engine.h"
#include "model_db/model_queries.h"

namespace {

constexpr WORD kCapabilityProperty = 26;
constexpr WORD kModelPictureProperty = 1;
// The property that names the product image of the main page.
constexpr WORD kModelImageProperty = 40;
constexpr INT kFirstLayerRoom = 10;
constexpr INT kLayerRoomStep = 5;

// Settings of the installed options, the only ones the options page's
// picture tests.
constexpr WORD kFirstOptionSetting = 4097;
constexpr WORD kLastOptionSetting = 4368;
constexpr WORD kOptionPageExtraSetting = 5123;
// The main page's picture ignores this option on models with this capability.
constexpr WORD kMainPageSkippedSetting = 4114;
constexpr DWORD kMainPageSkipCapability = 0x100000;

enum : BYTE { kModeEqualsOne = 1, kModeDiffersFromAll = 2 };

// Whether a condition on wSetting counts for the picture of nControlId.
bool IsApplicable(INT nControlId, WORD wSetting, DWORD dwCapabilities) {
  if (nControlId == ILL_OPTIONS_PICTURE_CONTROL)
    return (wSetting >= kFirstOptionSetting && wSetting <= kLastOptionSetting) || wSetting == kOptionPageExtraSetting;
  if (nControlId == ILL_MAIN_OPTIONS_PICTURE_CONTROL)
    return !(wSetting == kMainPageSkippedSetting && (dwCapabilities & kMainPageSkipCapability) != 0);
  return true;
}

// A little-endian number of cbWidth bytes of which only the first cbHave
// exist; the missing high bytes read as 0.
DWORD ReadBounded(const BYTE* pBytes, WORD cbWidth, WORD cbHave) {
  DWORD value = 0;
  const WORD n = cbHave < cbWidth ? cbHave : cbWidth;
  for (WORD i = 0; i < n; ++i) value |= static_cast<DWORD>(pBytes[i]) << (8 * i);
  return value;
}

// Whether one listed value equals the setting's: 1 equal, 0 different, -1 a
// type without a comparison.
INT SameValue(WORD wType, ULONG_PTR setting, const BYTE* pListed, WORD cbStride) {
  switch (wType) {
    case 1:
    case 4:
    case 5:
      return ReadBounded(pListed, 4, cbStride) == static_cast<DWORD>(setting) ? 1 : 0;
    case 2:
    case 3:
      return ReadBounded(pListed, 2, cbStride) == static_cast<WORD>(setting) ? 1 : 0;
    case 8:
      return ReadBounded(pListed, 1, cbStride) == static_cast<BYTE>(setting) ? 1 : 0;
    case 6: {
      const auto* text = reinterpret_cast<LPCWSTR>(setting);
      if (text == nullptr) return 0;
      // The listed text is read only within its entry; one without its
      // terminator there ends where the entry ends.
      const WORD units = cbStride / sizeof(WCHAR);
      for (WORD i = 0; i < units; ++i) {
        WCHAR listed = 0;
        std::memcpy(&listed, pListed + i * sizeof(WCHAR), sizeof(WCHAR));
        if (listed != text[i]) return 0;
        if (listed == 0) return 1;
      }
      return text[units] == 0 ? 1 : 0;
    }
    default:
      return -1;
  }
}

// Frees a layer list under construction whose first nCount layers are made.
void FreeLayers(PictureLayer* pLayers) {
  if (pLayers != nullptr) ILL_FreeGdiObjects(pLayers);
}

// Whether the record's conditions let it be drawn: 1 drawn, 0 not, or a
// negative answer of ILL_TestImageCondition.
INT RecordHolds(DddImageRecord* pRecord, INT nControlId, DWORD dwCapabilities, LPVOID pSettings,
                LPVOID pPrinterSettings) {
  const DddList& list = pRecord->conditions;
  const WORD n = list.pCells != nullptr ? list.wCount : 0;
  if (n == 0) return 1;
  bool held = false;
  WORD i = 0;
  while (i < n) {
    DddCell& cell = list.pCells[i];
    const BYTE connector = cell.bTrail;
    held = false;
    if (IsApplicable(nControlId, cell.wSecond, dwCapabilities)) {
      const INT test = ILL_TestImageCondition(&cell, nControlId, pSettings, pPrinterSettings);
      if (test < 0) return test;
      held = test == 0;
    }
    if (held) {
      if (DDD_EndsConditionTerm(connector)) return 1;
      if (connector == DDD_CONNECT_OR) {
        // The other alternatives are not needed.
        WORD j = static_cast<WORD>(i + 1);
        while (j < n && list.pCells[j].bTrail == DDD_CONNECT_OR) ++j;
        if (j < n && DDD_EndsConditionTerm(list.pCells[j].bTrail)) return 1;
        i = static_cast<WORD>(j + 1);
      } else {
        ++i;
      }
    } else if (connector == DDD_CONNECT_OR) {
      ++i;
    } else {
      // This term failed: go on after its end.
      WORD j = i;
      while (j < n && !DDD_EndsConditionTerm(list.pCells[j].bTrail)) ++j;
      i = static_cast<WORD>(j < n ? j + 1 : i + 1);
    }
  }
  return held ? 1 : 0;
}

}  // namespace

INT ILL_TestImageCondition(DddCell* pCondition, INT, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pCondition == nullptr || pSettings == nullptr) return -2;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR setting = 0;
  if (DMAC_GetValue(pCondition->wSecond, pSettings, pPrinterSettings, &type, &size, &setting) != DMA_OK) return -1;
  ModelDatabase* database = pCondition->head.pDatabase;
  if (database == nullptr || DDD_ResolveValueList(database, pCondition) != DDD_OK) return 0;
  const BYTE mode = pCondition->bByte;
  const INT count = pCondition->fHasValue;
  if (count <= 0) return mode == kModeEqualsOne ? 1 : 0;
  const auto* values = static_cast<const BYTE*>(DDD_TypedValueData(&pCondition->value));
  const WORD stride = pCondition->value.wLength;
  if (values == nullptr) return -1;
  if (stride == 0) return -2;
  for (INT i = 0; i < count; ++i) {
    INT same = SameValue(type, setting, values + static_cast<SIZE_T>(i) * stride, stride);
    if (same < 0) same = mode == kModeDiffersFromAll ? 1 : 0;  // no comparison for this type
    if (mode == kModeDiffersFromAll) {
      if (same == 1) return 1;
    } else if (same == 1) {
      return 0;
    }
  }
  return mode == kModeDiffersFromAll ? 0 : 1;
}

WORD ILL_AddDibLayer(HMODULE hModule, HWND hControl, const BYTE* pDib, DWORD cbDib, INT x, INT y,
                     PictureLayer** ppLayers, INT* pnCapacity, INT* pnCount, HPALETTE* phPalette) {
  if (ppLayers == nullptr || *ppLayers == nullptr || pnCapacity == nullptr || pnCount == nullptr ||
      *pnCount < 0 || *pnCount + 1 > *pnCapacity)
    return ILL_STATUS_BAD_ARGUMENT;
  HBITMAP bitmap = nullptr;
  if (ILL_CreateBitmapFromDib(hModule, hControl, pDib, cbDib, phPalette, &bitmap) != ILL_STATUS_OK)
    return ILL_STATUS_RESOURCE_MISSING;
  // The layer and the terminator behind it must fit.
  if (*pnCount + 2 > *pnCapacity) {
    const INT capacity = *pnCapacity + kLayerRoomStep;
    auto* grown = static_cast<PictureLayer*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) * sizeof(PictureLayer)));
    if (grown == nullptr) {
      DeleteObject(bitmap);
      return ILL_STATUS_NO_MEMORY;
    }
    std::memcpy(grown, *ppLayers, static_cast<SIZE_T>(*pnCount) * sizeof(PictureLayer));
    GlobalFree(*ppLayers);
    *ppLayers = grown;
    *pnCapacity = capacity;
  }
  PictureLayer* layers = *ppLayers;
  layers[*pnCount] = PictureLayer{bitmap, x, y};
  ++*pnCount;
  layers[*pnCount] = PictureLayer{};
  return ILL_STATUS_OK;
}

WORD ILL_ChooseOptionsPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                              HPALETTE* phPalette) {
  if (!ILL_ChooserArgumentsGiven(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_BAD_ARGUMENT;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  ModelContext* model = PG_GetSheetModel(hwndPage);
  HWND control = GetDlgItem(hwndPage, nControlId);
  if (!PG_GetWindowSettings(hwndPage, &settings, &printer) || model == nullptr || model->main == nullptr ||
      control == nullptr)
    return ILL_STATUS_FAILED;
  HDC dc = GetDC(control);
  if (dc == nullptr) return ILL_STATUS_FAILED;
  INT capacity = kFirstLayerRoom;
  INT count = 0;
  auto* layers = static_cast<PictureLayer*>(GlobalAlloc(GPTR, capacity * sizeof(PictureLayer)));
  if (layers == nullptr) {
    ReleaseDC(control, dc);
    return ILL_STATUS_NO_MEMORY;
  }
  const DWORD capabilities = DDD_GetPropertyValue(model->main, kCapabilityProperty, sizeof(DWORD), 0);
  WORD status = ILL_STATUS_OK;
  for (DWORD position = 1; position <= 0xFFFF && status == ILL_STATUS_OK; ++position) {
    ModelRecord* record = nullptr;
    const WORD read = DDD_ReadRecordByIndex(TRUE, model->main, model->companion, DDD_REC_IMAGE,
                                            static_cast<WORD>(position), &record);
    if (read == DDD_NOT_FOUND) break;
    if (read != DDD_OK || record == nullptr) {
      status = ILL_STATUS_RECORD_UNREADABLE;
      break;
    }
    auto* image = reinterpret_cast<DddImageRecord*>(record);
    const INT holds = RecordHolds(image, nControlId, capabilities, settings, printer);
    if (holds == -1) {
      status = ILL_STATUS_SETTING_UNREADABLE;
    } else if (holds < 0) {
      status = ILL_STATUS_BAD_ARGUMENT;
    } else if (holds == 1) {
      WORD x = 0;
      WORD y = 0;
      BYTE* dib = nullptr;
      if (DDD_GetImageData(model->main, model->companion, record, &x, &y, &dib) != DDD_OK) {
        status = ILL_STATUS_RECORD_UNREADABLE;
      } else {
        // An image whose layer cannot be made is left out.
        ILL_AddDibLayer(hModule, control, dib, static_cast<DWORD>(GlobalSize(dib)), x, y, &layers, &capacity, &count,
                        phPalette);
        DDD_FreeMemory(dib);
      }
    }
    DDD_FreeRecord(&record, DDD_REC_IMAGE);
  }
  ReleaseDC(control, dc);
  if (status != ILL_STATUS_OK) {
    FreeLayers(layers);
    return status;
  }
  *ppLayers = layers;
  return ILL_STATUS_OK;
}

namespace {

// A picture of the model database: the DIB of the data record that property
// wProperty names, as one layer at (0, 0). 6 when the model has none.
WORD ChoosePropertyPicture(WORD wProperty, HMODULE hModule, HWND hwndPage, INT nControlId,
                           PictureLayer** ppLayers, HPALETTE* phPalette) {
  if (!ILL_ChooserArgumentsGiven(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_BAD_ARGUMENT;
  ModelContext* model = PG_GetSheetModel(hwndPage);
  if (model == nullptr || model->main == nullptr) return ILL_STATUS_FAILED;
  BYTE* dib = DDD_GetRawDataByProperty(model->main, model->companion, wProperty, nullptr, nullptr);
  if (dib == nullptr) return ILL_STATUS_FAILED;
  auto* layers = static_cast<PictureLayer*>(GlobalAlloc(GPTR, 2 * sizeof(PictureLayer)));
  WORD status = ILL_STATUS_NO_MEMORY;
  if (layers != nullptr)
    status = ILL_CreateBitmapFromDib(hModule, GetDlgItem(hwndPage, nControlId), dib,
                                     static_cast<DWORD>(GlobalSize(dib)), phPalette, &layers[0].bitmap);
  DDD_FreeMemory(dib);
  if (status != ILL_STATUS_OK) {
    if (layers != nullptr) GlobalFree(layers);
    return status;
  }
  *ppLayers = layers;
  return ILL_STATUS_OK;
}

}  // namespace

WORD ILL_ChooseModelPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                            HPALETTE* phPalette) {
  return ChoosePropertyPicture(kModelPictureProperty, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseModelImagePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  return ChoosePropertyPicture(kModelImageProperty, hModule, hwndPage, nControlId, ppLayers, phPalette);
}
