// Form files of any bytes through the form reader: measured, copied as they
// are and rewritten for a resolution taken from the input. A form read to its
// end must give the same answer and facts on every pass, its size must be the
// file's, its copy at resolution 0 must be the file itself and every copy
// must be as long as the file. An input is two little-endian u16 target
// resolutions, then the form file's bytes.
#include <windows.h>

#include <platform/testing.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "form/form_file.h"
#include "form_fixture.h"
#include "fuzz_stream_file.h"

namespace {

namespace pt = platform::testing;

constexpr const WCHAR* kFuzzFormPath = TEXT("C:\\Windows\\Temp\\fuzz_form.kfm");
constexpr const WCHAR* kFuzzFormOut = TEXT("C:\\Windows\\Temp\\fuzz_form_out.bin");

// One writing pass at `x` by `y`: its answer and facts, and the bytes written
// into `out`.
INT FuzzFormCopy(DWORD x, DWORD y, FormFacts* facts, std::vector<BYTE>* out) {
  INT result = 0;
  {
    form_test::FormRecord record(kFuzzFormOut);
    if (record.pdev->outputChannel == nullptr) std::abort();
    result = FORM_ReadFacts(record.pdev.get(), kFuzzFormPath, facts, x, y);
    record.Close();
  }
  *out = FuzzReadStreamFile(kFuzzFormOut);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const DWORD targetX = static_cast<DWORD>(data[0] | (data[1] << 8));
  const DWORD targetY = static_cast<DWORD>(data[2] | (data[3] << 8));
  const form_test::Bytes form(data + 4, data + size);
  if (!form_test::WriteForm(kFuzzFormPath, form)) std::abort();

  FormFacts measured{};
  const INT read = FORM_ReadFacts(nullptr, kFuzzFormPath, &measured, 0, 0);
  if (measured.size > form.size()) std::abort();
  FormFacts copiedFacts{};
  std::vector<BYTE> copied;
  const INT copiedRead = FuzzFormCopy(0, 0, &copiedFacts, &copied);
  FormFacts rewrittenFacts{};
  std::vector<BYTE> rewritten;
  const INT rewrittenRead = FuzzFormCopy(targetX, targetY, &rewrittenFacts, &rewritten);
  if (copiedRead != read || rewrittenRead != read) std::abort();
  if (read == 1) {
    if (measured.size != form.size()) std::abort();
    if (std::memcmp(&measured, &copiedFacts, sizeof measured) != 0 ||
        std::memcmp(&measured, &rewrittenFacts, sizeof measured) != 0)
      std::abort();
    if (copied != form || rewritten.size() != form.size()) std::abort();
  } else if (copied.size() > form.size() || rewritten.size() > form.size()) {
    std::abort();
  }
  return 0;
}
