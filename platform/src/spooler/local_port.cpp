// The "Local Port" monitor's file ports.
#include "local_port.h"

#include <fileapi.h>
#include <handleapi.h>

namespace platform::spooler {

Text FilePortTarget(World& w, const Job& job) {
  // The document's output file wins over the port, as when printing to a file.
  if (!job.outputFile.empty()) return job.outputFile;
  const SpoolerPrinter* p = FindPrinter(w, job.printer);
  if (p == nullptr) return Text();
  const Text& port = p->port;
  // A port named by a path ("C:\out\job.prn"); "FILE:" without an output
  // file has nowhere to go and keeps the job.
  const bool path = port.size() > 2 && port[1] == u':' && (port[2] == u'\\' || port[2] == u'/');
  return path ? port : Text();
}

bool WriteJobToFile(const SpooledPieces& job, const Text& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = job.ForEachWindow([&](const BYTE* bytes, std::size_t size) {
    DWORD written = 0;
    if (size == 0) return true;
    if (!WriteFile(h, bytes, static_cast<DWORD>(size), &written, nullptr)) return false;
    if (written != size) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    return true;
  });
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) SetLastError(error);
  return ok;
}

}  // namespace platform::spooler
