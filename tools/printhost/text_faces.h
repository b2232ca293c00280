// Which installed face draws each character of a text: the listing's
// monospace face where it has the glyph, else the first face fontconfig
// ranks for a monospace request that has it, as a text editor falls back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace printhost {

class TextFaces {
 public:
  // The family names drawn by default (the monospace face of the listing).
  TextFaces();
  ~TextFaces();
  TextFaces(const TextFaces&) = delete;
  TextFaces& operator=(const TextFaces&) = delete;

  // The family that draws `code`: "" for the listing's own face, else an
  // installed family's name (at most 31 UTF-16 units, as a LOGFONT holds).
  // A character no installed face has answers "" and is counted.
  const std::string& FamilyOf(char32_t code);

  // The characters no installed face has, each once, in the order met.
  const std::vector<char32_t>& Missing() const { return missing_; }
  // How many times they occurred.
  std::uint64_t MissingCount() const { return missingCount_; }

 private:
  struct State;
  State* state_;
  std::map<char32_t, std::string> known_;
  std::vector<char32_t> missing_;
  std::uint64_t missingCount_ = 0;
};

// The warning line for characters no face has ("3 characters have no glyph
// in any installed font: U+0378, ..."), or "" when there are none.
std::string MissingGlyphWarning(const std::vector<char32_t>& missing, std::uint64_t count);

// The columns a character takes in a monospace listing: 2 for East Asian
// wide and full-width characters, 1 for the others.
int ColumnsOf(char32_t code);

}  // namespace printhost
