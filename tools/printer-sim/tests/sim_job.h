// Small whole jobs for the simulator's tests: the PJL job lines around a PCL
// XL stream of one session whose pages pass the job check, and the raw
// operators the page counter's tests cut into pieces.
#pragma once

#include <cstdint>
#include <string>

namespace simtest {

inline const std::string kUel = "\x1B%-12345X";

// An attribute: a ubyte value and its identifier.
inline std::string SimUbyte(std::uint8_t value, std::uint8_t id) {
  return std::string{'\xC0', static_cast<char>(value), '\xF8', static_cast<char>(id)};
}

// The stream header, BeginSession and OpenDataSource.
inline std::string SimSessionStart() {
  return ") HP-PCL XL;2;1;sim\r\n" + std::string("\xD1\x58\x02\x58\x02\xF8\x89", 7) + SimUbyte(0, 134) +
         SimUbyte(0, 143) + "\x41" + SimUbyte(0, 136) + SimUbyte(1, 130) + "\x48";
}

// One page: BeginPage with orientation, tray and paper, `padding`
// SetMiterLimit operators, EndPage.
inline std::string SimPage(std::size_t padding) {
  std::string page = SimUbyte(0, 40) + SimUbyte(1, 38) + SimUbyte(2, 37) + "\x43";
  for (std::size_t i = 0; i < padding; ++i) page += SimUbyte(10, 73) + "\x73";
  return page + "\x44";
}

// A whole job of `pages` pages named `name`, as a driver sends it.
inline std::string SimJob(unsigned pages, const std::string& name = "T", std::size_t padding = 2000) {
  std::string job =
      kUel + "@PJL JOB NAME=\"" + name + "\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n" + SimSessionStart();
  for (unsigned i = 0; i < pages; ++i) job += SimPage(padding);
  return job + "\x49\x42" + kUel + "@PJL EOJ NAME=\"" + name + "\"\r\n";
}

}  // namespace simtest
