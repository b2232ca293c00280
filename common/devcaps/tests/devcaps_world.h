// What the device-capability tests share: the real data manager, a model
// database (the default one, or a device-capability fixture on drive F:), one
// printer of that model with the slot form, and the working device mode and
// printer settings prepared as the user-interface driver prepares them before
// it asks DCAP_Dispatch.
#pragma once

#include <platform/testing.h>

#include <memory>
#include <vector>

#include "devcaps/device_caps.h"
#include "devmode/devmode.h"
#include "paper_world.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"

namespace devcaps_test {

namespace pt = platform::testing;
using driver_env::W;
using driver_env::WText;

inline constexpr const char16_t* kCapsDatabase = u"F:\\colour\\ZQM5530P.DDD";
inline constexpr WORD kAllSources = DCAP_SOURCE_CONTEXT | DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER;

// Offsets of dmSize and dmDriverExtra in the public part.
inline constexpr std::size_t kDmSizeOffset = 68;
inline constexpr std::size_t kDriverExtraOffset = 70;

// An output of exactly the bytes a count announces, alone in a guarded
// block: a query writing one byte more is caught by the sanitizer.
struct ExactOutput {
  std::vector<BYTE>* bytes = nullptr;
  explicit ExactOutput(std::size_t size) : bytes(new std::vector<BYTE>(size, 0xCD)) {}
  ~ExactOutput() { delete bytes; }
  ExactOutput(const ExactOutput&) = delete;
  ExactOutput& operator=(const ExactOutput&) = delete;
  LPVOID data() { return bytes->empty() ? nullptr : bytes->data(); }
  template <typename T>
  const T* As() const {
    return reinterpret_cast<const T*>(bytes->data());
  }
};

class CapsWorld : public paper_test::PaperWorld {
 protected:
  // The model (with its configuration file) and a printer of it with the slot
  // form and these forms; the settings stay zero until Prepare.
  void Model(const char16_t* path = kCapsDatabase, const std::string& config = std::string(),
             const std::vector<pt::SpoolerForm>& forms = {}) {
    Open(path, config);
    World(WithSlotForm(forms), W(path));
  }

  // The working device mode from the printer's default, the printer settings
  // loaded, and the application's device mode merged in when one is given:
  // the source flags of the query.
  WORD Prepare(const std::vector<BYTE>* pApplication = nullptr) {
    WORD flags = DCAP_SOURCE_CONTEXT;
    DWORD size = DMA_DEVMODE_SIZE;
    BOOL ok = FALSE;
    PRINTER_INFO_2W* info = DEVM_LoadPrinterDevmode(hPrinter, context, settings.data(), &size, &ok);
    if (info != nullptr) GlobalFree(info);
    const BOOL loaded = ok && UPG_LoadPrinterSettings(hPrinter, printer.data(), context);
    if (loaded &&
        (pApplication == nullptr || DEVM_MergeDevMode(context, settings.data(), pApplication->data(),
                                                      printer.data(), hPrinter, DEVM_CHECK_OUTSIDE) == 1))
      flags |= DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER;
    return flags;
  }

  INT Ask(WORD wIndex, LPVOID pOutput = nullptr, WORD wSources = kAllSources) {
    return DCAP_Dispatch(hPrinter, wIndex, pOutput, wSources, settings.data(), printer.data(), context);
  }

  // The count first, then the query again with an output of exactly that many
  // elements of cbElement bytes; the second answer must repeat the count.
  INT AskBoth(WORD wIndex, std::size_t cbElement, std::unique_ptr<ExactOutput>* pOut) {
    const INT count = Ask(wIndex);
    if (count <= 0) return count;
    *pOut = std::make_unique<ExactOutput>(static_cast<std::size_t>(count) * cbElement);
    EXPECT_EQ(Ask(wIndex, (*pOut)->data()), count) << "index " << wIndex;
    return count;
  }

  static WText NameAt(const ExactOutput& out, int i, int chars) {
    const WCHAR* at = out.As<WCHAR>() + static_cast<std::size_t>(i) * chars;
    int n = 0;
    while (n < chars && at[n] != 0) ++n;
    return WText(at, n);
  }
};

}  // namespace devcaps_test
