// Whole prints as a user runs them, beside Ghostscript writing PCL XL from
// the same documents in the same run: our command (kestprint) and gs with
// its pxlcolor device take turns on each document, three rounds, and the
// medians of their times and peak memory are reported with the ratios.
// Documents: plain text of 1 to 500 pages (made PostScript by enscript for
// gs), an A4 photo at 600 dpi as JPEG (viewjpeg.ps for gs), and a 12,000 x
// 12,000 PNG (the same pixels as a PPM through viewpbm.ps for gs), also as a
// 2x2 poster (gs has no poster: the plain PNG is its turn).
//
// KEST_BENCH_BASELINE=<another build's kestprint> adds that program to every
// round, between ours and gs, so that two builds are compared in one run on
// a shared machine: its medians and ratios come as the base_* counters.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// windows.h is not needed here, but libjpeg's headers want <cstdio> first.
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds = 0;
  double peakMb = 0;
  bool ok = false;
};

// Runs a program with its output thrown away; its wall time and peak RSS.
Run RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* null = std::fopen("/dev/null", "w");
    if (null != nullptr) {
      dup2(fileno(null), 1);
      dup2(fileno(null), 2);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Run run;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::string GhostscriptLib() {
  for (const auto& entry : fs::directory_iterator("/usr/share/ghostscript", fs::directory_options::skip_permission_denied))
    if (fs::exists(entry.path() / "lib" / "viewjpeg.ps")) return (entry.path() / "lib").string();
  return std::string();
}

// The scratch folder and the documents, made once per process.
class Documents {
 public:
  static Documents& Get() {
    static Documents documents;
    return documents;
  }
  const fs::path& folder() const { return folder_; }

  // A text of `pages` pages of 50 lines, each ended by a form feed, and
  // its PostScript from enscript.
  std::string Text(int pages) {
    const std::string name = "text" + std::to_string(pages);
    if (!fs::exists(folder_ / (name + ".txt"))) {
      std::ofstream out(folder_ / (name + ".txt"), std::ios::binary);
      for (int p = 1; p <= pages; ++p) {
        for (int i = 1; i <= 50; ++i)
          out << "Page " << p << ", line " << i << ": the quick brown fox jumps over the lazy dog, 0123456789\n";
        if (p < pages) out << "\f";
      }
      out.close();
      RunProgram({"enscript", "-q", "-B", "-M", "A4", "-p", (folder_ / (name + ".ps")).string(),
                  (folder_ / (name + ".txt")).string()});
    }
    return name;
  }

  // A smooth photo-like JPEG filling A4 at 600 dpi.
  std::string Photo() {
    const fs::path path = folder_ / "photo.jpg";
    if (fs::exists(path)) return path.string();
    const std::uint32_t width = 4960, height = 7016;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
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
    std::fclose(file);
    return path.string();
  }

  // A 12,000 x 12,000 RGB PNG and the same pixels as a binary PPM.
  std::string LargePng() {
    const fs::path png = folder_ / "large.png", ppm = folder_ / "large.ppm";
    if (fs::exists(png)) return png.string();
    const std::uint32_t side = 12000;
    std::FILE* file = std::fopen(png.c_str(), "wb");
    std::FILE* raw = std::fopen(ppm.c_str(), "wb");
    std::fprintf(raw, "P6\n%u %u\n255\n", side, side);
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, file);
    png_set_compression_level(p, 1);
    png_set_IHDR(p, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    std::vector<png_byte> row(static_cast<std::size_t>(side) * 3);
    for (std::uint32_t y = 0; y < side; ++y) {
      for (std::uint32_t x = 0; x < side; ++x) {
        row[x * 3] = static_cast<png_byte>(x * 255 / side);
        row[x * 3 + 1] = static_cast<png_byte>(y * 255 / side);
        row[x * 3 + 2] = static_cast<png_byte>(((x / 300) + (y / 300)) % 2 ? 200 : 40);
      }
      png_write_row(p, row.data());
      std::fwrite(row.data(), 1, row.size(), raw);
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(file);
    std::fclose(raw);
    return png.string();
  }

 private:
  Documents() {
    std::string pattern = (fs::temp_directory_path() / "kestprint-gs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
  }
  ~Documents() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

std::vector<std::string> Ghostscript(const std::string& output) {
  return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pxlcolor", "-r600", "-sPAPERSIZE=a4",
          "-sOutputFile=" + output};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs both commands in turns, one round per iteration, and reports the
// medians: our time as the benchmark's time, Ghostscript's and the ratios
// as counters.
void Compare(benchmark::State& state, const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  const char* baseline = std::getenv("KEST_BENCH_BASELINE");
  std::vector<std::string> base = ours;
  if (baseline != nullptr && *baseline != 0) base[0] = baseline;
  std::vector<double> ourTime, ourMb, baseTime, baseMb, gsTime, gsMb;
  for (auto _ : state) {
    const Run a = RunProgram(ours);
    const Run m = base != ours ? RunProgram(base) : Run{0, 0, true};
    const Run b = RunProgram(theirs);
    if (!a.ok || !m.ok || !b.ok) {
      state.SkipWithError(!a.ok   ? "kestprint failed"
                          : !m.ok ? "the baseline kestprint failed"
                                  : "gs failed (is Debian's ghostscript installed?)");
      return;
    }
    state.SetIterationTime(a.seconds);
    ourTime.push_back(a.seconds);
    ourMb.push_back(a.peakMb);
    baseTime.push_back(m.seconds);
    baseMb.push_back(m.peakMb);
    gsTime.push_back(b.seconds);
    gsMb.push_back(b.peakMb);
  }
  state.counters["ours_s"] = Median(ourTime);
  state.counters["gs_s"] = Median(gsTime);
  state.counters["time_x_gs"] = Median(ourTime) / Median(gsTime);
  state.counters["ours_MB"] = Median(ourMb);
  state.counters["gs_MB"] = Median(gsMb);
  state.counters["mem_x_gs"] = Median(ourMb) / Median(gsMb);
  if (base != ours) {
    state.counters["base_s"] = Median(baseTime);
    state.counters["base_x_gs"] = Median(baseTime) / Median(gsTime);
    state.counters["base_MB"] = Median(baseMb);
    state.counters["base_mem_x_gs"] = Median(baseMb) / Median(gsMb);
  }
}

void BM_Text(benchmark::State& state) {
  Documents& d = Documents::Get();
  const std::string name = d.Text(static_cast<int>(state.range(0)));
  const std::string out = (d.folder() / (name + ".prn")).string();
  std::vector<std::string> gs = Ghostscript((d.folder() / (name + ".pxl")).string());
  gs.push_back((d.folder() / (name + ".ps")).string());
  Compare(state, {KEST_KESTPRINT, (d.folder() / (name + ".txt")).string(), "--output", out}, gs);
  state.counters["pages_per_s"] = static_cast<double>(state.range(0)) / state.counters["ours_s"];
}

void BM_A4Photo(benchmark::State& state) {
  Documents& d = Documents::Get();
  const std::string photo = d.Photo();
  std::vector<std::string> gs = Ghostscript((d.folder() / "photo.pxl").string());
  for (const std::string& a : {"--permit-file-read=" + d.folder().string() + "/", GhostscriptLib() + "/viewjpeg.ps",
                               std::string("-c"), "(" + photo + ") viewJPEG showpage"})
    gs.push_back(a);
  Compare(state, {KEST_KESTPRINT, photo, "--output", (d.folder() / "photo.prn").string()}, gs);
}

void BM_LargePng(benchmark::State& state) {
  Documents& d = Documents::Get();
  const std::string png = d.LargePng();
  std::vector<std::string> gs = Ghostscript((d.folder() / "large.pxl").string());
  for (const std::string& a : {"--permit-file-read=" + d.folder().string() + "/", std::string("--"),
                               GhostscriptLib() + "/viewpbm.ps", (d.folder() / "large.ppm").string()})
    gs.push_back(a);
  std::vector<std::string> ours = {KEST_KESTPRINT, png, "--output", (d.folder() / "large.prn").string()};
  if (state.range(0) > 1) {
    const std::string side = std::to_string(state.range(0));
    ours.insert(ours.end(), {"-o", "poster=" + side + "x" + side});
  }
  Compare(state, ours, gs);
}

BENCHMARK(BM_Text)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Arg(500)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_A4Photo)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LargePng)->Arg(1)->Arg(2)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
