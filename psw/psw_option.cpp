// The option object: construction, binding, the option names and the
// platform check of the supported printers.
#include "psw_option.h"

#include <cstdio>
#include <cstring>

#include "psw_log.h"
#include "psw_text.h"

// Both processors must see the same layout: the index and status take 8 bytes and the description
// 64, which makes 72 without padding.
static_assert(sizeof(PswOptionDevice) == 72);
// Eight 32-bit numbers give 32 bytes, then two texts of 64 and two of 256, 672 in all. A field
// added or reordered stops the build here or at the offset checks below.
static_assert(sizeof(PswOptionInputTray) == 32 + 64 + 64 + 256 + 256);
static_assert(offsetof(PswOptionInputTray, name) == 32);
static_assert(offsetof(PswOptionInputTray, description) == 160);
static_assert(sizeof(PswOptionOutputTray) == 12);

namespace {

// The platforms whose printers the library serves: an identifier equal to
// one of these or below it.
constexpr const char* kSupportedPlatforms[] = {
    "1.3.6.1.4.1.64002.1.11.93.1.27.39.1",
    "1.3.6.1.4.1.64002.1.11.93.1.27.40.1",
};
// The identifier stands without an instance number; is_supported_device reads it to learn the
// printer's platform.
constexpr char kSysObjectIdOid[] = "1.3.6.1.2.1.1.2";

// The option names and what each answers.
enum class EPswOptionName : std::uint8_t {
  // One set of ids serves the three name tables, and each id except kUnknown stands in exactly one
  // of them. The table therefore decides which get_option overload knows a name: "RamDisk" asked
  // as an integer answers -5.
  kRamDisk,
  kDuplexModule,
  kManualFeedTray,
  kMemoryKByte,
  kMemoryMByte,
  kInputTrayCount,
  kTrayIndex,
  kTrayType,
  kTrayMaxCapacity,
  kTrayLevel,
  kTrayMediaSize,
  kTrayMediaDirection,
  kTrayDimFeed,
  kTrayDimCrossFeed,
  kRomVersion,
  kSysName,
  kUnitName,
  kTrayName,
  kTrayModel,
  kTrayDescription,
  kTrayMediaType,
  kUnknown,
};

struct PswOptionNameEntry {
  const char* name;
  EPswOptionName id;
};

constexpr PswOptionNameEntry kFlagNames[] = {
    {"RamDisk", EPswOptionName::kRamDisk},
    {"DuplexModule", EPswOptionName::kDuplexModule},
    {"InTrayMSI", EPswOptionName::kManualFeedTray},
};
constexpr PswOptionNameEntry kIntegerNames[] = {
    {"MemorySizeInKByte", EPswOptionName::kMemoryKByte},
    {"MemorySizeInMByte", EPswOptionName::kMemoryMByte},
    {"NumberOfInputTray", EPswOptionName::kInputTrayCount},
    {"InputTrayIndex", EPswOptionName::kTrayIndex},
    {"InputTrayType", EPswOptionName::kTrayType},
    {"InputTrayMaxCapacityInSheets", EPswOptionName::kTrayMaxCapacity},
    {"InputTrayCurrentLevelInPercent", EPswOptionName::kTrayLevel},
    {"InputTrayMediaSize", EPswOptionName::kTrayMediaSize},
    {"InputTrayMediaDirection", EPswOptionName::kTrayMediaDirection},
    {"InputTrayMediaDimFeedDirChosen", EPswOptionName::kTrayDimFeed},
    {"InputTrayMediaDimXFeedDirChosen", EPswOptionName::kTrayDimCrossFeed},
};
constexpr PswOptionNameEntry kTextNames[] = {
    {"PrinterRomVersion", EPswOptionName::kRomVersion},
    {"SysName", EPswOptionName::kSysName},
    {"NetWareSAPUnitName", EPswOptionName::kUnitName},
    {"InputTrayName", EPswOptionName::kTrayName},
    {"InputTrayModelName", EPswOptionName::kTrayModel},
    {"InputTrayDescription", EPswOptionName::kTrayDescription},
    {"InputTrayMediaType", EPswOptionName::kTrayMediaType},
};

// The array's length is deduced, so a new table row needs no count changed. The search is linear
// and case-sensitive. It must not get a null name, because strcmp would read through it; the
// get_option overloads check for that first.
template <std::size_t N>
EPswOptionName FindOptionName(const PswOptionNameEntry (&names)[N], const char* name) {
  for (const PswOptionNameEntry& entry : names)
    if (std::strcmp(entry.name, name) == 0) return entry.id;
  return EPswOptionName::kUnknown;
}

}  // namespace

CPSWDevCommOption::CPSWDevCommOption() { initialize_data(); }

// The option data lie in fixed arrays inside the object, so the member-wise copy holds its own
// rows and texts, and a later refresh of one object does not show in the other.
CPSWDevCommOption::CPSWDevCommOption(const CPSWDevCommOption& other) = default;
CPSWDevCommOption& CPSWDevCommOption::operator=(const CPSWDevCommOption& other) = default;
CPSWDevCommOption::~CPSWDevCommOption() = default;

// The block goes back to the process heap through CPswHeapObject's operator delete. The object
// must therefore come from that class's nothrow new, and the caller must not touch it afterwards.
void CPSWDevCommOption::destroy() { delete this; }

// The community is kept in the connection, which initialize_data leaves alone, so it survives
// every refresh.
void CPSWDevCommOption::SetCommunityStr(const char* community) {
  psw_text::CopyCut(m_connection.community, sizeof m_connection.community, community);
  m_connection.community_set = 1;
}

NPmcResult::ECode CPSWDevCommOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                                          std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) {
  return PSW_InitConnection(&m_connection, protocol, address, timeout_ms, retries, max_size);
}

// Counts and rows are cleared together. With the tray count at 0 every indexed option name answers
// kIndexOutOfRange until trays are read again, and a zeroed row reads as zeros and empty texts
// wherever a later fill leaves a field out.
void CPSWDevCommOption::initialize_data() {
  m_szRomVersion[0] = '\0';
  m_szSysName[0] = '\0';
  m_szUnitName[0] = '\0';
  m_bDuplexModule = 0;
  m_bManualFeedTray = 0;
  m_bOffsetStacking = 0;
  m_bDevice105Running = 0;
  m_bDevice108Running = 0;
  m_bRamDisk = 0;
  m_lMemorySize = 0;
  m_lVersionMajor = 0;
  m_lVersionMinor = 0;
  m_lVersionPatch = 0;
  m_lDeviceCount = 0;
  std::memset(m_devices, 0, sizeof m_devices);
  m_lInputTrayCount = 0;
  std::memset(m_inputTrays, 0, sizeof m_inputTrays);
  m_lOutputTrayCount = 0;
  std::memset(m_outputTrays, 0, sizeof m_outputTrays);
}

// Compares the index stored in each filled row, not the row's position; rows from m_lDeviceCount
// on are not looked at.
bool CPSWDevCommOption::has_device_index(int index) const {
  for (std::int32_t i = 0; i < m_lDeviceCount; ++i)
    if (m_devices[i].index == index) return true;
  return false;
}

NPmcResult::ECode CPSWDevCommOption::parse_version_value() {
  int major = 0, minor = 0, patch = 0;
  // sscanf answers how many numbers it converted. "Printer Controller v3.12.5 - Processor" gives
  // 3, 12 and 5 and the answer 3; with "v3.12 - Processor" it stops at the missing second point
  // and answers 2. The numbers go to locals first, so a failure leaves the stored version values
  // unchanged.
  if (std::sscanf(m_szRomVersion, "Printer Controller v%d.%d.%d - Processor", &major, &minor, &patch) != 3) {
    PSW_LogFailure("invalid PrinterROMVersion format", NPmcResult::kError);
    return NPmcResult::kError;
  }
  m_lVersionMajor = major;
  m_lVersionMinor = minor;
  m_lVersionPatch = patch;
  return NPmcResult::kSuccess;
}

// For a name outside kFlagNames *out stays as it was. The index plays no part.
NPmcResult::ECode CPSWDevCommOption::get_option(const char* name, bool* out, int /*index*/) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  switch (FindOptionName(kFlagNames, name)) {
    case EPswOptionName::kRamDisk: *out = m_bRamDisk != 0; return NPmcResult::kSuccess;
    case EPswOptionName::kDuplexModule: *out = m_bDuplexModule != 0; return NPmcResult::kSuccess;
    case EPswOptionName::kManualFeedTray: *out = m_bManualFeedTray != 0; return NPmcResult::kSuccess;
    default: return NPmcResult::kNotImplemented;
  }
}

NPmcResult::ECode CPSWDevCommOption::get_option(const char* name, std::uint32_t* out, int /*index*/) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  return NPmcResult::kNotImplemented;
}

// Works in two steps: names that belong to the whole printer are answered first, whatever the
// index, and only tray names reach the index check. "NumberOfInputTray" with index 99 succeeds,
// while an unknown name answers kNotImplemented even when the index is bad too.
NPmcResult::ECode CPSWDevCommOption::get_option(const char* name, std::int32_t* out, int index) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  const EPswOptionName id = FindOptionName(kIntegerNames, name);
  switch (id) {
    case EPswOptionName::kUnknown: return NPmcResult::kNotImplemented;
    case EPswOptionName::kMemoryKByte: *out = m_lMemorySize; return NPmcResult::kSuccess;
    // The division drops the remainder: 1536 KByte answers 1.
    case EPswOptionName::kMemoryMByte: *out = m_lMemorySize / 1024; return NPmcResult::kSuccess;
    case EPswOptionName::kInputTrayCount: *out = m_lInputTrayCount; return NPmcResult::kSuccess;
    default: break;
  }
  // The bound is the number of trays read, not the array's 20 rows: with 3 trays the indexes 0 to
  // 2 pass.
  if (index < 0 || index >= m_lInputTrayCount) return NPmcResult::kIndexOutOfRange;
  const PswOptionInputTray& tray = m_inputTrays[index];
  switch (id) {
    // The index counts from 0 but the stored number from 1, so index 0 normally answers 1.
    case EPswOptionName::kTrayIndex: *out = tray.number; break;
    case EPswOptionName::kTrayType: *out = tray.type; break;
    case EPswOptionName::kTrayMaxCapacity: *out = tray.maxCapacity; break;
    case EPswOptionName::kTrayLevel: *out = tray.levelPercent; break;
    case EPswOptionName::kTrayMediaSize: *out = tray.mediaSize; break;
    case EPswOptionName::kTrayMediaDirection: *out = tray.mediaDirection; break;
    case EPswOptionName::kTrayDimFeed: *out = tray.dimFeed; break;
    // Only kTrayDimCrossFeed is left here. A tray name newly added to kIntegerNames needs its own
    // case, or it would answer this dimension.
    default: *out = tray.dimCrossFeed; break;
  }
  return NPmcResult::kSuccess;
}

// Hands out a pointer into the object, not a copy. It is good only while the object lives, and a
// refresh changes the text behind it, so a caller that keeps the text must copy it.
NPmcResult::ECode CPSWDevCommOption::get_option(const char* name, const char** out, int index) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  const EPswOptionName id = FindOptionName(kTextNames, name);
  switch (id) {
    case EPswOptionName::kUnknown: return NPmcResult::kNotImplemented;
    case EPswOptionName::kRomVersion: *out = m_szRomVersion; return NPmcResult::kSuccess;
    case EPswOptionName::kSysName: *out = m_szSysName; return NPmcResult::kSuccess;
    case EPswOptionName::kUnitName: *out = m_szUnitName; return NPmcResult::kSuccess;
    default: break;
  }
  if (index < 0 || index >= m_lInputTrayCount) return NPmcResult::kIndexOutOfRange;
  const PswOptionInputTray& tray = m_inputTrays[index];
  switch (id) {
    case EPswOptionName::kTrayName: *out = tray.name; break;
    case EPswOptionName::kTrayModel: *out = tray.model; break;
    case EPswOptionName::kTrayDescription: *out = tray.description; break;
    // Only kTrayMediaType is left here; a new tray text needs its own case above.
    default: *out = tray.mediaType; break;
  }
  return NPmcResult::kSuccess;
}

// The base constructor's initialize_data does not reach this member, so it is emptied here. It
// stays empty until the platform check has read the printer.
CPSWSorrelKTROption::CPSWSorrelKTROption() { m_szSysObjectID[0] = '\0'; }
CPSWSorrelKTROption::CPSWSorrelKTROption(const CPSWSorrelKTROption& other) = default;
CPSWSorrelKTROption& CPSWSorrelKTROption::operator=(const CPSWSorrelKTROption& other) = default;
CPSWSorrelKTROption::~CPSWSorrelKTROption() = default;

// The base call must come first, because the platform check asks the printer through the
// connection it fills. Unlike the base, this Init therefore sends a request and can fail with a
// read error.
NPmcResult::ECode CPSWSorrelKTROption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                                            std::uint32_t timeout_ms, std::uint32_t retries, std::uint32_t max_size) {
  const NPmcResult::ECode code = CPSWDevCommOption::Init(protocol, address, timeout_ms, retries, max_size);
  if (code != NPmcResult::kSuccess) return code;
  return is_supported_device();
}

NPmcResult::ECode CPSWSorrelKTROption::is_supported_device() const {
  CPswSnmpSource source(m_connection);
  char text[256];
  const NPmcResult::ECode code = source.read_text(kSysObjectIdOid, true, text);
  // A failed read returns before the copy below, so the identifier stored earlier stays.
  if (code != NPmcResult::kSuccess) return code;
  bool supported = false;
  // One match is enough, and later platforms cannot undo it.
  for (const char* platform : kSupportedPlatforms) supported = supported || psw_text::IsUnderOrEqual(text, platform);
  psw_text::CopyCut(m_szSysObjectID, sizeof m_szSysObjectID, text);
  return supported ? NPmcResult::kSuccess : NPmcResult::kInvalidArgument;
}

// Compares with the stored identifier and asks the printer nothing. The given text is the prefix:
// "1.3.6.1.4.1.64002" fits a printer of either supported platform, whereas a text longer than the
// identifier fits none.
bool CPSWSorrelKTROption::is_supported_OID(const char* oid) {
  return oid == nullptr || psw_text::StartsWith(m_szSysObjectID, oid);
}

// The class name before the call matters: without it the virtual call would come back to this
// override and never end. The same holds for the two overloads below.
NPmcResult::ECode CPSWSorrelKTROption::get_option(const char* name, const char** out, int index) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  return CPSWDevCommOption::get_option(name, out, index);
}

NPmcResult::ECode CPSWSorrelKTROption::get_option(const char* name, std::int32_t* out, int index) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  return CPSWDevCommOption::get_option(name, out, index);
}

NPmcResult::ECode CPSWSorrelKTROption::get_option(const char* name, bool* out, int index) const {
  if (name == nullptr || out == nullptr) return NPmcResult::kInvalidArgument;
  return CPSWDevCommOption::get_option(name, out, index);
}
