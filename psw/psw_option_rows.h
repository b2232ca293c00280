// The option object's table walks: the columns each walk asks for and what
// it does with every row, apart from the network read so that tests and the
// fuzzer hand rows to them without a printer.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "psw_snmp_read.h"

class CPSWDevCommOption;

enum class EPswOptionWalk : std::uint8_t { kDevices, kInputTrays, kOutputTrays, kStorage, kMediaPaths };

// The level in percent of current sheets of max, rounded to the nearest: -1
// when it cannot be given (a negative level, no capacity, or a result
// outside 32 bits).
std::int32_t PSW_TrayLevelPercent(std::int32_t max, std::int32_t current);

// The columns of a walk (the first is the one walked) and their count
// (written).
const char* const* PSW_OptionWalkColumns(EPswOptionWalk walk, std::uint32_t* count);

// Takes the rows of one walk into an option object; tray and output bin
// numbers run over every row this handler is given.
class CPswOptionRows final : public IPswRowHandler {
 public:
  CPswOptionRows(CPSWDevCommOption& option, EPswOptionWalk walk) : m_option(option), m_walk(walk) {}
  NPmcResult::ECode take_row(const CPswRow& row) override;

  // Walks the table of walk on source into option.
  static NPmcResult::ECode Walk(CPSWDevCommOption& option, EPswOptionWalk walk, IPswStatusSource& source);
  // The tray description: UTF-8 text (read) converted to the OEM code page
  // into field (written, 256 bytes), cut at the last whole character.
  static void ConvertDescription(const char* utf8, char* field);

 private:
  void take_device(const CPswRow& row);
  void take_input_tray(const CPswRow& row);
  void take_output_tray(const CPswRow& row);

  CPSWDevCommOption& m_option;
  EPswOptionWalk m_walk;
  std::int32_t m_running = 0;
};
