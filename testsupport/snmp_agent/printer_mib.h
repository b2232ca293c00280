// The objects of a network printer's SNMP agent that the printer simulator
// answers and the print host reads: the standard Printer and Host Resources
// MIB objects of the first device, and the maker's private objects the
// language monitor reads.
#pragma once

namespace printer_mib {

// hrDeviceStatus of the printer device: 2 running, 3 warning, 5 down.
inline constexpr char kDeviceStatus[] = "1.3.6.1.2.1.25.3.2.1.5.1";
inline constexpr int kDeviceRunning = 2;
inline constexpr int kDeviceDown = 5;
// prtConsoleDisplayBufferText, the panel's first line: the printer's words.
inline constexpr char kPanelText[] = "1.3.6.1.2.1.43.16.5.1.2.1.1";
// prtMarkerLifeCount of the first marker: pages printed over the printer's life.
inline constexpr char kLifePageCount[] = "1.3.6.1.2.1.43.10.2.1.4.1.1";

// The maker's device identifier object (an IEEE 1284 identifier with the
// "STS:" status record).
inline constexpr char kDeviceId[] = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202";
// The maker's job table: column 3 names a job by the identifier the monitor
// put into it, column 9 holds its state; rows are numbered from 1.
inline constexpr char kJobNameColumn[] = "1.3.6.1.4.1.64001.8.59.6.1.1.3";
inline constexpr char kJobStateColumn[] = "1.3.6.1.4.1.64001.8.59.6.1.1.9";
inline constexpr int kJobPrinting = 14;
inline constexpr int kJobPrinted = 17;

// The read community the package's printers and programs use by default.
inline constexpr char kDefaultCommunity[] = "harbor";

}  // namespace printer_mib
