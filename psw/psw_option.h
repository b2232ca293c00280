// The option object: what one networked printer reports about its installed
// options (memory, RAM disk, duplex unit, input trays, ROM version, system
// and unit names), read over SNMP and answered by option name. Both classes
// are exported with their layouts; their integer types are fixed-width so one
// list of decorated names serves both processors.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "net/pmc_sockets.h"
#include "psw_memory.h"
#include "psw_snmp_read.h"

// The rows the option object keeps of each table.
inline constexpr std::int32_t kPswOptionDeviceRows = 50;
inline constexpr std::int32_t kPswOptionInputTrayRows = 20;
inline constexpr std::int32_t kPswOptionOutputTrayRows = 20;

// One hrDevice row.
struct PswOptionDevice {
  std::int32_t index;
  std::int32_t status;
  char description[64];
};

// One input tray as the tray walk made it.
struct PswOptionInputTray {
  std::int32_t number;  // running number in walk order, from 1
  std::int32_t type;
  std::int32_t mediaSize;
  std::int32_t mediaDirection;
  std::int32_t maxCapacity;
  std::int32_t levelPercent;
  std::int32_t dimFeed;
  std::int32_t dimCrossFeed;
  char name[64];
  char model[64];
  char description[256];  // OEM code page
  char mediaType[256];
};

// One output bin.
struct PswOptionOutputTray {
  std::int32_t number;
  std::int32_t type;
  std::int32_t offsetStacking;
};

class CPswOptionRows;

class CPSWDevCommOption : public CPswHeapObject {
  friend class CPswOptionRows;

 public:
  CPSWDevCommOption();
  CPSWDevCommOption(const CPSWDevCommOption& other);
  CPSWDevCommOption& operator=(const CPSWDevCommOption& other);

  // Deletes the object through its virtual destructor.
  virtual void destroy();
  // The community of every later read (read; cut to 255 characters).
  virtual void SetCommunityStr(const char* community);
  // Clears the option data and reads it all again; what was read before a
  // failure stays, the rest is empty.
  virtual NPmcResult::ECode refresh_options();
  // Stores where to ask (nothing is sent): -2 for a protocol other than IP
  // or IPX (the address and protocol stay stored) or an address over 63
  // characters.
  virtual NPmcResult::ECode Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                                 std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size);
  virtual bool is_supported_OID(const char* oid) = 0;
  // By option name (read, matched exactly): 0 with the value in *out
  // (written), -5 for a name the overload does not know, -11 for an indexed
  // name whose index is not a tray row.
  virtual NPmcResult::ECode get_option(const char* name, const char** out, int index) const;
  virtual NPmcResult::ECode get_option(const char* name, std::uint32_t* out, int index) const;
  virtual NPmcResult::ECode get_option(const char* name, std::int32_t* out, int index) const;
  virtual NPmcResult::ECode get_option(const char* name, bool* out, int index) const;
  virtual ~CPSWDevCommOption();

 protected:
  NPmcResult::ECode refresh_system_attributes();
  NPmcResult::ECode refresh_hrdevice_table();
  NPmcResult::ECode refresh_input_tray_table();
  NPmcResult::ECode refresh_output_tray_table();
  NPmcResult::ECode refresh_memory_size();
  NPmcResult::ECode refresh_storage_info();
  NPmcResult::ECode refresh_prt_media_table();
  NPmcResult::ECode refresh_netware_attributes();
  NPmcResult::ECode refresh_paper_size_group_setting();
  // Reads "Printer Controller vA.B.C - Processor" from the ROM version into
  // the version values: 0, or -1 with a log line for another form.
  NPmcResult::ECode parse_version_value();
  bool has_device_index(int index) const;
  // Clears what a refresh reads; the connection, the community and the
  // sysObjectID stay.
  void initialize_data();
  // Size code and direction (written) of a page in micrometres (unit 4); the
  // outputs stay as they are for another unit, a negative dimension or a
  // page no media size fits.
  void MediaDimensionToMediumSize(std::int32_t unit, std::int32_t feed, std::int32_t cross_feed,
                                  std::int32_t* size_out, std::int32_t* direction_out);
  // Capacity and level in percent (written) of a tray counted in sheets
  // (unit 8); the outputs stay as they are for another unit.
  void ConvertMediumLevel(std::int32_t unit, std::int32_t max, std::int32_t current, std::int32_t* max_out,
                          std::int32_t* percent_out);

  PswConnection m_connection;
  char m_szRomVersion[64];
  char m_szSysName[256];
  char m_szUnitName[256];
  std::uint8_t m_bDuplexModule;
  std::uint8_t m_bManualFeedTray;
  std::uint8_t m_bOffsetStacking;
  std::uint8_t m_bDevice105Running;
  std::uint8_t m_bDevice108Running;
  std::uint8_t m_bRamDisk;
  std::int32_t m_lMemorySize;
  std::int32_t m_lVersionMajor;
  std::int32_t m_lVersionMinor;
  std::int32_t m_lVersionPatch;
  std::int32_t m_lDeviceCount;
  PswOptionDevice m_devices[kPswOptionDeviceRows];
  std::int32_t m_lInputTrayCount;
  PswOptionInputTray m_inputTrays[kPswOptionInputTrayRows];
  std::int32_t m_lOutputTrayCount;
  PswOptionOutputTray m_outputTrays[kPswOptionOutputTrayRows];
};

class CPSWSorrelKTROption : public CPSWDevCommOption {
 public:
  CPSWSorrelKTROption();
  CPSWSorrelKTROption(const CPSWSorrelKTROption& other);
  CPSWSorrelKTROption& operator=(const CPSWSorrelKTROption& other);
  ~CPSWSorrelKTROption() override;

  // The base Init, then the check that the printer belongs to the supported
  // platform: -2 when it does not (its sysObjectID is stored all the same).
  NPmcResult::ECode Init(IPmcNetworkAddress::EProtocol protocol, const char* address, std::uint32_t timeout_ms,
                         std::uint32_t retries, std::uint32_t max_size) override;
  // true for a null text or one the stored sysObjectID begins with.
  bool is_supported_OID(const char* oid) override;
  NPmcResult::ECode get_option(const char* name, const char** out, int index) const override;
  NPmcResult::ECode get_option(const char* name, std::int32_t* out, int index) const override;
  NPmcResult::ECode get_option(const char* name, bool* out, int index) const override;
  using CPSWDevCommOption::get_option;

 private:
  NPmcResult::ECode is_supported_device() const;

  // Written by the platform check, which reads the printer only.
  mutable char m_szSysObjectID[256];
};
