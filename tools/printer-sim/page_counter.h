// The pages of a PCL XL stream that arrives in pieces, as a printer sees them
// come: the stream header line, then each operator once it is whole. Pieces
// may cut a token anywhere; what is not whole yet waits for the next piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace printer_sim {

class PageCounter {
 public:
  enum class Page { kBegins, kEnds };

  // A new stream begins with the bytes that follow.
  void Begin();
  // The next bytes of the stream; answers the page events they completed, in
  // order. Bytes after the stream's end (a universal exit) are ignored.
  std::vector<Page> Take(const char* bytes, std::size_t count);
  // Whether the data stopped being PCL XL this counter can follow (no stream
  // header, or a malformed stream): no further pages are reported.
  bool Lost() const { return lost_; }

 private:
  bool headerRead_ = false;
  bool bigEndian_ = false;
  bool done_ = false;
  bool lost_ = false;
  std::vector<std::uint8_t> tail_;  // bytes not yet taken as whole operators
  // Embedded data still to come of an operator already taken: stepped over,
  // never held, so a picture of any size costs no memory here.
  std::size_t dataLeft_ = 0;
};

}  // namespace printer_sim
