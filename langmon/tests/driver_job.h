// What a printer driver sends the monitor as a job, for the tests that send
// whole jobs: the universal exit, the driver's PJL lines naming the job's
// identifier and its language, a PCL XL stream of one session, and the
// status lines the monitor's own header puts in front of such a job.
#pragma once

#include <cstddef>
#include <string>

namespace lmtest {

// The universal exit that opens and closes every PJL job.
inline const std::string kUel = "\x1B%-12345X";

// The status lines of the monitor's own header on a USB port.
inline const std::string kOwnStatusLines =
    "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n";

// The driver's UEL, its JOBATTR line with `id` and its PCL XL language line.
inline std::string DriverJobLines(const std::string& id) {
  return kUel + "@PJL SET JOBATTR=\"@JCID=" + id + "\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
}

// The stream header and an open BeginSession (units 600 x 600 per inch,
// error report 0), before the session's operators.
inline std::string PclXlSessionStart() {
  const unsigned char session[] = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0,
                                   0x00, 0xF8, 0x86, 0xC0, 0x00, 0xF8, 0x8F, 0x41};
  return ") HP-PCL XL;2;0\r\n" + std::string(reinterpret_cast<const char*>(session), sizeof session);
}

// A driver's job whose stream holds one session of `pairs` PushGS/PopGS
// pairs (a stream of any length the decoder reads), closed by the UEL.
inline std::string DriverJob(const std::string& id, std::size_t pairs = 1) {
  std::string stream = PclXlSessionStart();
  for (std::size_t i = 0; i < pairs; ++i) stream += "\x61\x60";
  stream += "\x42";  // EndSession
  return DriverJobLines(id) + stream + kUel;
}

}  // namespace lmtest
