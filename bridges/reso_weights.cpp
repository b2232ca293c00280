// kestrcv: the area-weighted mean. Each target pixel covers a stretch of
// source pixels; the two at its ends count by the part of them inside it.
#include "reso_state.h"

namespace {

// The weighted mean of the samples of one entry, rounded to the nearest.
template <typename Sample>
BYTE RESO_WeightedMean(const ResoWeight& entry, Sample sample) {
  DWORD sum = sample(entry.first) * static_cast<DWORD>(entry.firstWeight);
  DWORD weights = entry.firstWeight;
  for (DWORD k = static_cast<DWORD>(entry.first) + 1; k < entry.last; ++k) {
    sum += sample(k) * static_cast<DWORD>(RESO_FULL_WEIGHT);
    weights += RESO_FULL_WEIGHT;
  }
  if (entry.last != entry.first) {
    sum += sample(entry.last) * static_cast<DWORD>(entry.lastWeight);
    weights += entry.lastWeight;
  }
  return static_cast<BYTE>((sum + weights / 2) / weights);
}

}  // namespace

void RESO_BuildWeights(ResoWeight* table, WORD sourceCount, WORD targetCount) {
  for (DWORD i = 0; i < targetCount; ++i) {
    // Where target pixel i starts, in source pixels: whole part and remainder.
    const DWORD scaled = i * sourceCount;
    const DWORD remainder = scaled % targetCount;
    table[i].first = static_cast<WORD>(scaled / targetCount);
    table[i].firstWeight = static_cast<WORD>(RESO_FULL_WEIGHT - remainder * RESO_FULL_WEIGHT / targetCount);
  }
  for (DWORD i = 0; i + 1 < targetCount; ++i) {
    const ResoWeight& next = table[i + 1];
    if (next.firstWeight == RESO_FULL_WEIGHT) {
      table[i].last = static_cast<WORD>(next.first - 1);
      table[i].lastWeight = RESO_FULL_WEIGHT;
    } else {
      // The next target pixel starts inside this source pixel: they share it.
      table[i].last = next.first;
      table[i].lastWeight = static_cast<WORD>(RESO_FULL_WEIGHT - next.firstWeight);
    }
  }
  table[targetCount - 1].last = static_cast<WORD>(sourceCount - 1);
  table[targetCount - 1].lastWeight = RESO_FULL_WEIGHT;
}

void RESO_ReduceLine(const ResoWeight* table, WORD targetCount, WORD bytesPerPixel, const BYTE* source,
                     LPBYTE target) {
  for (DWORD x = 0; x < targetCount; ++x) {
    for (DWORD c = 0; c < bytesPerPixel; ++c) {
      target[x * bytesPerPixel + c] =
          RESO_WeightedMean(table[x], [&](DWORD k) -> DWORD { return source[k * bytesPerPixel + c]; });
    }
  }
}

void RESO_ReduceRows(const ResoWeight& entry, const BYTE* const* rows, DWORD rowBytes, LPBYTE target) {
  for (DWORD j = 0; j < rowBytes; ++j) {
    target[j] = RESO_WeightedMean(entry, [&](DWORD k) -> DWORD { return rows[k - entry.first][j]; });
  }
}
