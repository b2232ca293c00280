// Pages per second and peak memory of whole prints through the host, in
// process: the 40-page text file, the sample, and a full-page photo at 600
// dpi. Peers in the same run: the test decoder reading each job back (the
// cheapest whole pass over its bytes), and libjpeg decoding the photo alone.
// And the road to a network printer: a 300-page text and the photo printed
// to the printer simulator (through the spooler, the language monitor and the
// TCP port monitor) against the same into a file, the ratio of their times:
// the median of the ratios of pairs printed back to back, beside the ratio
// of the sums. And what the port's hold at a job's end costs a network print:
// the same print with it and without it. And a printer that ends its side
// and closes as soon as it has read the job's end, before the port ends its
// own, against one that waits for the port's end: the port answers the first
// after its hold, as it answers the second.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host_options.h"
#include "pclxl_decoder.h"
#include "picture_reader.h"
#include "print_run.h"
#include "simulated_printer.h"

#include <platform/testing.h>

// windows.h names INT32 already (Windows does so in basetsd.h, whose guard
// libjpeg's configuration header looks for); libjpeg must not name it again.
#if !defined(_BASETSD_H_) && !defined(_BASETSD_H)
#define _BASETSD_H_
#endif
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

// The benchmark's scratch folder with its three documents: the text has 40 pages
// of 50 lines (a page holds about 55), each ended by a form feed.
struct BenchFiles {
  fs::path folder;
  BenchFiles() {
    std::string pattern = (fs::temp_directory_path() / "kestprint-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    Write("listing.txt", Text(40));
    Write("text300.txt", Text(300));
    Write("letter.txt", Text(2));
    Write("photo.jpg", Photo(4760, 6816));
  }
  ~BenchFiles() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static std::string Text(int pages) {
    std::string text;
    for (int p = 1; p <= pages; ++p) {
      for (int i = 1; i <= 50; ++i)
        text += "Page " + std::to_string(p) + ", line " + std::to_string(i) +
                ":\tthe quick brown fox jumps over the lazy dog, 0123456789\n";
      if (p < pages) text += "\f";
    }
    return text;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  // A smooth photo-like JPEG filling A4's printable area at 600 dpi.
  static std::string Photo(std::uint32_t width, std::uint32_t height) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;  // NOLINT: libjpeg's own type
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (c.next_scanline < height) {
      const std::uint32_t y = c.next_scanline;
      for (std::uint32_t x = 0; x < width; ++x) {
        row[x * 3] = static_cast<JSAMPLE>((x * 255 / width + y / 40) & 0xFF);
        row[x * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
        row[x * 3 + 2] = static_cast<JSAMPLE>(128 + ((x / 16 + y / 16) % 64));
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// The resident set's peak is reset before a print and read after it.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PrintDocument(benchmark::State& state, const std::string& document) {
  printhost::CommandLine line;
  if (!document.empty()) line.document = (Files().folder / document).string();
  line.output = (Files().folder / "bench.prn").string();
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  int pages = 0;
  double peak = 0;
  for (auto _ : state) {
    ResetPeakMemory();
    const printhost::PrintSummary summary = printhost::RunPrint(line, place);
    peak = std::max(peak, PeakMemoryMiB());
    pages += summary.pages;
  }
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = peak;
}

// The peer: the test decoder reading the job the print wrote.
void DecodeJob(benchmark::State& state, const std::string& document) {
  printhost::CommandLine line;
  if (!document.empty()) line.document = (Files().folder / document).string();
  line.output = (Files().folder / "peer.prn").string();
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  printhost::RunPrint(line, place);
  const std::string bytes = ReadAll(line.output);
  for (auto _ : state) {
    const pclxl::Job job =
        pclxl::DecodeJob({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    benchmark::DoNotOptimize(job.ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PrintText40(benchmark::State& state) {
  PrintDocument(state, "listing.txt");
}
void BM_PrintSample(benchmark::State& state) {
  PrintDocument(state, "");
}
void BM_PrintPhoto600(benchmark::State& state) {
  PrintDocument(state, "photo.jpg");
}
void BM_PeerDecodeText40Job(benchmark::State& state) {
  DecodeJob(state, "listing.txt");
}
void BM_PeerDecodePhotoJob(benchmark::State& state) {
  DecodeJob(state, "photo.jpg");
}
// The peer of the photo: libjpeg decoding the file alone.
void BM_PeerLibjpegPhoto(benchmark::State& state) {
  const std::string bytes = ReadAll(Files().folder / "photo.jpg");
  for (auto _ : state) {
    printhost::Picture picture;
    std::string problem;
    benchmark::DoNotOptimize(
        printhost::DecodePicture(bytes, printhost::PictureFormat::kJpeg, &picture, &problem));
  }
}

// What the photo's decode check costs: the JPEG decoded whole into a sink
// that keeps nothing (as the host does before it sends a JPEG as its own
// bytes) beside the whole print of the photo, which includes that check,
// timed back to back in each round. The counters give both mean times and
// the check's share of the print.
void BM_JpegCheckAgainstPrintPhoto600(benchmark::State& state) {
  printhost::CommandLine line;
  line.document = (Files().folder / "photo.jpg").string();
  line.output = (Files().folder / "bench.prn").string();
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  printhost::PictureSource source;
  source.path = line.document;
  double checkSeconds = 0, printSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string problem;
    if (!printhost::JpegDecodes(source, &problem)) {
      state.SkipWithError(problem.c_str());
      return;
    }
    checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printSeconds += printhost::RunPrint(line, place).seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["check_s"] = checkSeconds / n;
  state.counters["print_s"] = printSeconds / n;
  state.counters["check_per_print"] = checkSeconds / printSeconds;
}

// What the command's end does after a print, outside its time. In process
// the world is taken down before the next print, and the language monitor's
// port waits up to two minutes of its clock for its job queue to empty; on a
// Standard TCP/IP port a job the printer's job table reports printed leaves
// it through the status-monitor application, which the host does not have:
// on a fast clock. Every kind of print ends the same way, so each starts
// from the same world.
void EndPrint() {
  platform::testing::SetClockSpeed(1000);
  platform::testing::ResetSpooler();
  platform::testing::ResetClock();
  // The simulator keeps every job it took: not the benchmark's disk.
  for (const auto& entry : fs::directory_iterator(Files().folder / "printer-jobs")) fs::remove(entry.path());
}

// The median of `values` (not empty).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same document into a file and to the simulated network printer, in
// pairs printed back to back, so that the machine's load, which drifts on a
// shared machine, weighs on both alike; every other pair prints the network
// job first, so that neither gains from going first. The counters give the
// mean times, the ratio of their sums (network / file) and the median of the
// pairs' ratios, which one pair caught by a burst of load does not move.
void PrintFileAndNetwork(benchmark::State& state, const std::string& document) {
  static printhost_test::SimulatedPrinter printer(Files().folder / "printer-jobs");
  if (!printer.ok()) {
    state.SkipWithError("no loopback port for the simulated printer");
    return;
  }
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  printhost::CommandLine file;
  file.document = (Files().folder / document).string();
  file.output = (Files().folder / "bench.prn").string();
  printhost::CommandLine network = file;
  network.output = "document.prn";
  network.printer = printer.Uri();
  // One print, timed; then, outside the time, what the command's end does.
  const auto print = [&place](const printhost::CommandLine& line) {
    const double seconds = printhost::RunPrint(line, place).seconds;
    EndPrint();
    return seconds;
  };
  double fileSeconds = 0, networkSeconds = 0;
  std::vector<double> pairRatios;
  for (auto _ : state) {
    const bool networkFirst = pairRatios.size() % 2 == 1;
    const double networkBefore = networkFirst ? print(network) : 0;
    const double fileTime = print(file);
    const double networkTime = networkFirst ? networkBefore : print(network);
    fileSeconds += fileTime;
    networkSeconds += networkTime;
    pairRatios.push_back(networkTime / fileTime);
  }
  const std::size_t n = pairRatios.size();
  state.counters["file_s"] = fileSeconds / static_cast<double>(n);
  state.counters["network_s"] = networkSeconds / static_cast<double>(n);
  state.counters["network_per_file"] = networkSeconds / fileSeconds;
  state.counters["pairs_median"] = Median(pairRatios);
  state.counters["pairs_min"] = *std::min_element(pairRatios.begin(), pairRatios.end());
  state.counters["pairs_max"] = *std::max_element(pairRatios.begin(), pairRatios.end());
}
void BM_NetworkAgainstFileText300(benchmark::State& state) {
  PrintFileAndNetwork(state, "text300.txt");
}
void BM_NetworkAgainstFilePhoto600(benchmark::State& state) {
  PrintFileAndNetwork(state, "photo.jpg");
}

// Where the host finds the package's libraries.
printhost::HostPlace BenchPlace() {
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  return place;
}

// The command line that prints `document` of the scratch folder to the
// printer at `uri`.
printhost::CommandLine NetworkLine(const std::string& document, const std::string& uri) {
  printhost::CommandLine line;
  line.document = (Files().folder / document).string();
  line.output = "document.prn";
  line.printer = uri;
  return line;
}

// Two kinds of print (each a call that prints once and answers its seconds)
// in pairs back to back, every other pair the second kind first, so that
// neither gains from going first and a drift of the machine's load weighs
// on both alike. The counters: the medians of each kind's times (named
// `firstName` and `secondName`), the time the first takes more, and the
// median of the pairs' ratios (first / second).
void PrintPairs(benchmark::State& state, const std::function<double()>& first, const std::function<double()>& second,
                const char* firstName, const char* secondName) {
  std::vector<double> firstTimes, secondTimes, ratios;
  for (auto _ : state) {
    const bool secondFirst = ratios.size() % 2 == 1;
    const double before = secondFirst ? second() : 0;
    const double one = first();
    const double other = secondFirst ? before : second();
    firstTimes.push_back(one);
    secondTimes.push_back(other);
    ratios.push_back(one / other);
  }
  state.counters[firstName] = Median(firstTimes);
  state.counters[secondName] = Median(secondTimes);
  state.counters["added_ms"] = (Median(firstTimes) - Median(secondTimes)) * 1000;
  state.counters["pairs_median"] = Median(ratios);
}

// What the port's hold at a job's end costs a healthy print: the same
// document printed to the simulated printer with the hold and without it
// (the port then ends its side as soon as the job is handed to it, as it did
// before it held the end back), in pairs back to back, every other pair
// without it first. The counters give the medians of each kind's times, the
// median of the pairs' ratios (held / not held) and the added time.
void PrintHeldAndNot(benchmark::State& state, const std::string& document) {
  static printhost_test::SimulatedPrinter printer(Files().folder / "printer-jobs");
  if (!printer.ok()) {
    state.SkipWithError("no loopback port for the simulated printer");
    return;
  }
  const printhost::HostPlace place = BenchPlace();
  const printhost::CommandLine line = NetworkLine(document, printer.Uri());
  const auto print = [&](bool held) {
    platform::testing::SetTcpPortEndHold(held);
    const double seconds = printhost::RunPrint(line, place).seconds;
    platform::testing::SetTcpPortEndHold(true);
    EndPrint();
    return seconds;
  };
  PrintPairs(state, [&] { return print(true); }, [&] { return print(false); }, "held_s", "not_held_s");
}
void BM_EndHeldAgainstNotLetter(benchmark::State& state) {
  PrintHeldAndNot(state, "letter.txt");
}
void BM_EndHeldAgainstNotText300(benchmark::State& state) {
  PrintHeldAndNot(state, "text300.txt");
}

// A printer that closes at the job's end, before the port ends its side,
// against one that waits for the port's end (the simulator's own way), the
// same document to each in pairs back to back, every other pair to the
// waiting printer first. The counters give the medians of each kind's times,
// the median of the pairs' ratios (closing / waiting) and the time the
// closing printer's print takes more.
void PrintClosingAndWaiting(benchmark::State& state, const std::string& document) {
  printer_sim::Settings closingSettings;
  closingSettings.jobsFolder = (Files().folder / "printer-jobs").string();
  closingSettings.closeAtJobEnd = true;
  static printhost_test::SimulatedPrinter closing(closingSettings);
  static printhost_test::SimulatedPrinter waiting(Files().folder / "printer-jobs");
  if (!closing.ok() || !waiting.ok()) {
    state.SkipWithError("no loopback port for the simulated printers");
    return;
  }
  const printhost::HostPlace place = BenchPlace();
  const auto print = [&](const printhost_test::SimulatedPrinter& printer) {
    const double seconds = printhost::RunPrint(NetworkLine(document, printer.Uri()), place).seconds;
    EndPrint();
    return seconds;
  };
  PrintPairs(state, [&] { return print(closing); }, [&] { return print(waiting); }, "closing_s", "waiting_s");
}
void BM_ClosingAtJobEndAgainstWaitingLetter(benchmark::State& state) {
  PrintClosingAndWaiting(state, "letter.txt");
}
void BM_ClosingAtJobEndAgainstWaitingText300(benchmark::State& state) {
  PrintClosingAndWaiting(state, "text300.txt");
}

BENCHMARK(BM_PrintText40)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintSample)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintPhoto600)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerDecodeText40Job)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDecodePhotoJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerLibjpegPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JpegCheckAgainstPrintPhoto600)->Unit(benchmark::kMillisecond)->Iterations(7);
// Nine pairs of the text; the photo's pairs are short, and a burst of load
// weighs more on each: 21 of them.
BENCHMARK(BM_NetworkAgainstFileText300)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_NetworkAgainstFilePhoto600)->Unit(benchmark::kMillisecond)->Iterations(21);
// Eleven pairs of a 2-page letter (where the hold weighs most) and five of
// the 300-page text.
BENCHMARK(BM_EndHeldAgainstNotLetter)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_EndHeldAgainstNotText300)->Unit(benchmark::kMillisecond)->Iterations(5);
// Eleven pairs of the letter (where a wait at the end weighs most) and five
// of the 300-page text.
BENCHMARK(BM_ClosingAtJobEndAgainstWaitingLetter)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_ClosingAtJobEndAgainstWaitingText300)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
