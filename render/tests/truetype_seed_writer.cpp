// Writes the seeds of the TrueType download fuzz target into a folder: the
// installed DejaVu faces, cut copies, a collection, and small built fonts
// whose composites nest and point back at themselves.
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/sfnt_builder.h"

namespace {

bool WriteSeed(const std::string& path, const sfnt::Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

sfnt::Bytes Zeros(std::size_t n) { return sfnt::Bytes(n, 0); }

// A composite glyph record list: each component with word arguments and,
// for the second, a two-by-two transform.
sfnt::Bytes Composite(const std::vector<std::uint16_t>& components) {
  sfnt::Bytes g(10, 0);
  sfnt::Put16(g, 0, 0xFFFF);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool more = i + 1 < components.size();
    const std::uint16_t flags = static_cast<std::uint16_t>(0x0001 | (more ? 0x0020 : 0) | (i == 1 ? 0x0080 : 0));
    sfnt::Bytes r(4 + 4 + (i == 1 ? 8 : 0), 0);
    sfnt::Put16(r, 0, flags);
    sfnt::Put16(r, 2, components[i]);
    g.insert(g.end(), r.begin(), r.end());
  }
  return g;
}

// A font of four glyphs: 0 empty, 1 a simple outline, 2 a composite of 1 and
// 3, 3 a composite of 2 (a loop) and 1.
sfnt::Font SmallFont(bool shortLoca) {
  sfnt::Font f;
  const std::vector<sfnt::Bytes> glyphs = {
      {}, {0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 0, 0, 0, 1, 0, 0, 0}, Composite({1, 3}), Composite({2, 1})};
  sfnt::Bytes glyf;
  sfnt::Bytes loca;
  for (std::size_t i = 0; i <= glyphs.size(); ++i) {
    while (glyf.size() % 4) glyf.push_back(0);
    const std::size_t at = glyf.size();
    if (shortLoca) {
      loca.resize(loca.size() + 2);
      sfnt::Put16(loca, loca.size() - 2, static_cast<std::uint16_t>(at / 2));
    } else {
      loca.resize(loca.size() + 4);
      sfnt::Put32(loca, loca.size() - 4, static_cast<std::uint32_t>(at));
    }
    if (i < glyphs.size()) glyf.insert(glyf.end(), glyphs[i].begin(), glyphs[i].end());
  }
  sfnt::Bytes maxp = Zeros(6);
  sfnt::Put32(maxp, 0, 0x00005000);
  sfnt::Put16(maxp, 4, 4);
  sfnt::Bytes hhea = Zeros(36);
  sfnt::Put16(hhea, 34, 2);
  sfnt::Bytes head = Zeros(54);
  sfnt::Put16(head, 50, shortLoca ? 0 : 1);
  sfnt::Bytes hmtx = Zeros(4 * 2 + 2 * 2);
  f.tables[sfnt::Tag("maxp")] = maxp;
  f.tables[sfnt::Tag("hhea")] = hhea;
  f.tables[sfnt::Tag("head")] = head;
  f.tables[sfnt::Tag("hmtx")] = hmtx;
  f.tables[sfnt::Tag("loca")] = loca;
  f.tables[sfnt::Tag("glyf")] = glyf;
  f.tables[sfnt::Tag("prep")] = sfnt::Bytes{0xB0, 0x01};
  f.tables[sfnt::Tag("name")] = sfnt::FullNameTable(u"DejaVu Serif");
  return f;
}

// One fuzz record: a u16 little-endian length and the bytes.
void PutRecord(sfnt::Bytes* out, const sfnt::Bytes& bytes) {
  out->push_back(static_cast<std::uint8_t>(bytes.size()));
  out->push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  out->insert(out->end(), bytes.begin(), bytes.end());
}

sfnt::Bytes Utf16(const std::u16string& text) {
  sfnt::Bytes out;
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return out;
}

// Substitution-list seeds: the face, then the stored set's size value and one
// chunk holding the list (well formed, and without its closing empty string).
std::vector<std::pair<std::string, sfnt::Bytes>> SubstitutionSeeds() {
  std::vector<std::pair<std::string, sfnt::Bytes>> seeds;
  static constexpr char16_t kGood[] = u"Helvetica\0Arial\0DejaVu Sans\0Univers\0";  // the literal's NUL closes it
  static constexpr char16_t kOpen[] = u"Helvetica\0Arial\0Times";
  const std::u16string good(kGood, sizeof kGood / sizeof kGood[0]);
  const std::u16string open(kOpen, sizeof kOpen / sizeof kOpen[0] - 1);
  for (const auto& [name, list] : {std::pair{"list-good", good}, std::pair{"list-unclosed", open}}) {
    sfnt::Bytes seed;
    PutRecord(&seed, Utf16(u"Helvetica"));
    const sfnt::Bytes chunk = Utf16(list);
    sfnt::Bytes size(4, 0);
    size[0] = static_cast<std::uint8_t>(chunk.size());
    size[1] = static_cast<std::uint8_t>(chunk.size() >> 8);
    PutRecord(&seed, size);
    PutRecord(&seed, chunk);
    seeds.emplace_back(name, seed);
  }
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: truetype_seed_writer <font seed folder> <substitution list seed folder>\n");
    return 2;
  }
  const std::string out = std::string(argv[1]) + "/";
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  bool ok = true;
  const sfnt::Bytes sans = sfnt::ReadFile(dir + "DejaVuSans.ttf");
  const sfnt::Bytes serif = sfnt::ReadFile(dir + "DejaVuSerif.ttf");
  for (const char* name : {"DejaVuSansMono.ttf", "DejaVuSans-ExtraLight.ttf"}) {
    const sfnt::Bytes file = sfnt::ReadFile(dir + name);
    if (!file.empty()) ok = WriteSeed(out + name, file) && ok;
  }
  if (!sans.empty()) {
    ok = WriteSeed(out + "sans.ttf", sans) && ok;
    ok = WriteSeed(out + "sans-cut-4k", sfnt::Bytes(sans.begin(), sans.begin() + 4096)) && ok;
    ok = WriteSeed(out + "sans-cut-half", sfnt::Bytes(sans.begin(), sans.begin() + sans.size() / 2)) && ok;
    if (!serif.empty()) {
      ok = WriteSeed(out + "sans-serif.ttc", sfnt::BuildCollection({sfnt::Parse(sans), sfnt::Parse(serif)})) && ok;
    }
  }
  ok = WriteSeed(out + "small-long.ttf", sfnt::Build(SmallFont(false))) && ok;
  ok = WriteSeed(out + "small-short.ttf", sfnt::Build(SmallFont(true))) && ok;
  ok = WriteSeed(out + "small.ttc", sfnt::BuildCollection({SmallFont(true), SmallFont(false)})) && ok;
  const std::string lists = std::string(argv[2]) + "/";
  for (const auto& [name, seed] : SubstitutionSeeds()) ok = WriteSeed(lists + name, seed) && ok;
  return ok ? 0 : 1;
}
