// Blocks every font test and seed starts from.
#pragma once

#include <vector>

#include "fonts/device_font_block_writer.h"

namespace font_seeds {

// Builds four blocks' specs by copying and widening one another: a plain font, the same with
// kerning pairs, one with double-byte widths as pairs, ranges and arrays, and one that changes the
// last one's character set and pitch.
inline std::vector<font_block::Spec> SeedSpecs() {
  std::vector<font_block::Spec> specs;
  font_block::Spec plain;
  plain.faceName = "F1 Roman";
  plain.familyName = "F1";
  plain.fontId = "1A2B";
  for (int code = 32; code <= 126; ++code) plain.directWidths.push_back(static_cast<std::uint16_t>(500 + code));
  plain.metrics = {{18, 600}, {34, 50}, {46, 40}};
  specs.push_back(plain);

  font_block::Spec kerned = plain;
  kerned.kerning = {{'A', 'V', -80}, {'T', 'o', -40}};
  specs.push_back(kerned);

  font_block::Spec extended = plain;
  extended.extended = true;
  extended.pairs = {{0x8140, 1000}, {0x82A0, 980}};
  extended.ranges = {{0x8340, 0x8396, 500}};
  extended.arrays = {{0x8890, {700, 710, 720}}};
  specs.push_back(extended);

  font_block::Spec jis = extended;
  jis.charset = 0x80;
  jis.pitchFamily = 0x10;
  // Without direct widths, the pairs, ranges and arrays copied from extended are the only widths
  // listed.
  jis.directWidths.clear();
  specs.push_back(jis);
  return specs;
}

}  // namespace font_seeds
