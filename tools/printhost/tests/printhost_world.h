// What the print host's tests share: a scratch folder to print into, the
// kestprint program run as a user runs it, the job it wrote decoded page by
// page, and fixture files made by code (text, PNG, JPEG).
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pclxl_decoder.h"
#include "tool_run.h"

// windows.h names INT32 already (Windows does so in basetsd.h, whose guard
// libjpeg's configuration header looks for); libjpeg must not name it again.
#if !defined(_BASETSD_H_) && !defined(_BASETSD_H)
#define _BASETSD_H_
#endif
#include <jpeglib.h>

namespace printhost_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
// Not named as kestprint's private folders are: a kestprint run would take
// one without an owner file for a killed run's and remove it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "printhost-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

 private:
  fs::path path_;
};

// Runs kestprint in `folder` with the arguments (shell words), after the
// environment's assignments `environment` (shell words, "" for none).
inline tooltest::ToolRun RunKestprint(const ScratchFolder& folder, const std::string& args,
                                      const std::string& environment = "") {
  const std::string command =
      "cd '" + folder.path().string() + "' && " + environment + " '" + KEST_KESTPRINT + "' " + args;
  return tooltest::RunTool(command,
                           folder.path().parent_path() / (folder.path().filename().string() + ".err"));
}

inline std::vector<std::uint8_t> ReadJobFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One page of a decoded job: BeginPage's attributes and the operators up to
// its EndPage.
struct JobPage {
  const pclxl::Operator* begin = nullptr;
  std::vector<const pclxl::Operator*> operators;

  std::int64_t Attribute(const char* name, std::int64_t missing = -1) const {
    const pclxl::Attribute* a = begin->Find(name);
    return a != nullptr && !a->value.IsReal() ? a->value.Integer() : missing;
  }
  // The page's rotation: the angle of its first SetPageRotation, 0 without one.
  std::int64_t Angle() const {
    for (const pclxl::Operator* op : operators) {
      if (op->name != "SetPageRotation") continue;
      const pclxl::Attribute* a = op->Find("PageAngle");
      return a != nullptr && !a->value.IsReal() ? a->value.Integer() : 0;
    }
    return 0;
  }
  bool Draws(std::initializer_list<const char*> names) const {
    for (const pclxl::Operator* op : operators)
      for (const char* n : names)
        if (op->name == n) return true;
    return false;
  }
};

inline std::vector<JobPage> PagesOf(const pclxl::Job& job) {
  std::vector<JobPage> pages;
  bool open = false;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "BeginPage") {
      pages.push_back(JobPage{op, {}});
      open = true;
    } else if (op->name == "EndPage") {
      open = false;
    } else if (open) {
      pages.back().operators.push_back(op);
    }
  }
  return pages;
}

// The PJL lines of a job, as text.
inline std::vector<std::string> PjlLines(const pclxl::Job& job) {
  std::vector<std::string> lines;
  for (const pclxl::TextLine& l : job.pjl) lines.push_back(l.text);
  return lines;
}

// The value of a job-information line "@PJL COMMENT ZQJOBINFO KEY=value"
// (the first of that key), empty when there is none.
inline std::string JobInfo(const pclxl::Job& job, const std::string& key) {
  const std::string prefix = "@PJL COMMENT ZQJOBINFO " + key + "=";
  for (const pclxl::TextLine& l : job.pjl)
    if (l.text.rfind(prefix, 0) == 0) return l.text.substr(prefix.size());
  return std::string();
}

// A job file read, checked with the job check and decoded; the test fails
// when the check does.
struct PrintedJob {
  std::vector<std::uint8_t> bytes;
  pclxl::Job job;
  std::vector<JobPage> pages;
};

inline PrintedJob ReadCheckedJob(const fs::path& path) {
  PrintedJob p;
  p.bytes = ReadJobFile(path);
  const pclxl::JobCheck check = pclxl::CheckJob(p.bytes);
  EXPECT_TRUE(check.ok) << path << " at " << check.offset << ": " << check.error;
  p.job = pclxl::DecodeJob(p.bytes);
  EXPECT_TRUE(p.job.ok) << p.job.error;
  p.pages = PagesOf(p.job);
  return p;
}

// A print run in a folder and its job, read and checked; the test fails
// when the run does.
struct HostPrint {
  tooltest::ToolRun run;
  PrintedJob printed;
};

inline HostPrint PrintInto(const ScratchFolder& folder, const std::string& args,
                    const std::string& job = "document.prn") {
  HostPrint p;
  p.run = RunKestprint(folder, args);
  EXPECT_EQ(p.run.exitCode, 0) << args << ": " << p.run.err;
  if (p.run.exitCode == 0) p.printed = ReadCheckedJob(folder / job);
  return p;
}

// ---- fixture files ---------------------------------------------------------------

struct PngWriteSink {
  std::string bytes;
};

inline void PngSinkWrite(png_structp png, png_bytep data, png_size_t size) {
  static_cast<PngWriteSink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), size);
}
inline void PngSinkFlush(png_structp) {}

// A PNG of a gradient, RGB or grey (one channel); with rows = false only its
// signature and header (a picture that declares its size and has no data).
inline std::string MakeGradientPng(std::uint32_t width, std::uint32_t height, bool rows, bool grey) {
  PngWriteSink sink;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(png, &sink, PngSinkWrite, PngSinkFlush);
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_IHDR(png, info, width, height, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (rows) {
    std::vector<png_byte> row(static_cast<std::size_t>(width) * (grey ? 1 : 3));
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        if (grey) {
          row[x] = static_cast<png_byte>((x + y) * 255 / (width + height));
        } else {
          row[x * 3] = static_cast<png_byte>(x * 255 / width);
          row[x * 3 + 1] = static_cast<png_byte>(y * 255 / height);
          row[x * 3 + 2] = static_cast<png_byte>(128);
        }
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return sink.bytes;
}

// An RGB PNG of a gradient; with rows = false only its signature and header.
inline std::string MakePng(std::uint32_t width, std::uint32_t height, bool rows = true) {
  return MakeGradientPng(width, height, rows, false);
}

// A grey PNG (one channel) of a gradient.
inline std::string MakeGrayPng(std::uint32_t width, std::uint32_t height) {
  return MakeGradientPng(width, height, true, true);
}

// A baseline JPEG of a gradient, RGB or grey (one component); with
// `restartRows`, a restart marker after every that many rows of blocks.
inline std::string MakeGradientJpeg(std::uint32_t width, std::uint32_t height, int restartRows, bool grey) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;  // NOLINT: libjpeg's own type
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  c.restart_in_rows = restartRows;
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  while (c.next_scanline < height) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if (grey) {
        row[x] = static_cast<JSAMPLE>((x + c.next_scanline) * 255 / (width + height));
      } else {
        row[x * 3] = static_cast<JSAMPLE>(x * 255 / width);
        row[x * 3 + 1] = static_cast<JSAMPLE>(c.next_scanline * 255 / height);
        row[x * 3 + 2] = 60;
      }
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

// An RGB baseline JPEG of a gradient; with `restartRows`, a restart marker
// after every that many rows of blocks.
inline std::string MakeJpeg(std::uint32_t width, std::uint32_t height, int restartRows = 0) {
  return MakeGradientJpeg(width, height, restartRows, false);
}

// A grey (one-component) baseline JPEG of a gradient.
inline std::string MakeGrayJpeg(std::uint32_t width, std::uint32_t height) {
  return MakeGradientJpeg(width, height, 0, true);
}

// `text` with the characters a regular expression reads as operators escaped.
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::strchr(".[]()*+?^$\\|{}", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

// `n` bytes of a printer's panel words, repeated.
inline std::string PanelWords(std::size_t n) {
  const std::string words = "PAPER JAM IN TRAY 2: OPEN THE REAR DOOR. ";
  std::string text;
  while (text.size() < n) text += words;
  text.resize(n);
  return text;
}

// A text of `pages` pages, each ended by a form feed: 12 numbered lines
// with a tab, every fourth long enough to wrap once (a page holds more than
// 50 lines of 85 columns on A4 at 10 point).
inline std::string MakeLongText(int pages) {
  std::string text;
  for (int p = 1; p <= pages; ++p) {
    for (int i = 1; i <= 12; ++i) {
      text += "Page " + std::to_string(p) + " line " + std::to_string(i) + "\tof the long listing";
      if (i % 4 == 0) text += std::string(60, '.') + " and a tail past the right margin";
      text += "\n";
    }
    if (p < pages) text += "\f";
  }
  return text;
}

}  // namespace printhost_test
