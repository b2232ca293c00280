// The session behind a PSW handle: the device finder, the two community
// settings and the status object.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "psw_memory.h"

class CPSWDeviceFinder;
class CPSWSorrelKTROption;
class CPSWStatusInfo;

// The longest community a session keeps (its field holds 256 bytes).
inline constexpr std::uint32_t kPswCommunityLimit = 255;

class CPSWSession : public CPswHeapObject {
 public:
  // A new session with its device finder through out (written); -3 without
  // memory, with nothing left behind.
  static NPmcResult::ECode create(CPSWSession** out);
  virtual ~CPSWSession();
  CPSWSession(const CPSWSession&) = delete;
  CPSWSession& operator=(const CPSWSession&) = delete;

  // Sets the community a command names (read: command, value): 0, -5 for a
  // command other than the two names, -2 for a value over 255 characters.
  NPmcResult::ECode command_string(const char* command, const char* value);

  // Binds the session to the printer at address (read) through a new option
  // object, given the option community when one is set: the object's Init
  // answer, or -3 without memory, leaving no option object.
  NPmcResult::ECode bind_device(const char* address, std::int32_t protocol, std::uint32_t timeout_ms,
                                std::uint32_t retries);
  // The bound printer's option object, or null.
  CPSWSorrelKTROption* option() { return m_pOption; }

  CPSWDeviceFinder* finder() { return m_pFinder; }
  const char* find_community() const { return m_szFindCommunity; }
  const char* option_community() const { return m_szOptionCommunity; }

  // The status object, or null; nothing in the library attaches one.
  CPSWStatusInfo* status_info() { return m_pStatusInfo; }
  // Takes status (owned from now on), destroying the one held before.
  void attach_status_info(CPSWStatusInfo* status);

 private:
  CPSWSession();

  CPSWSorrelKTROption* m_pOption = nullptr;
  CPSWDeviceFinder* m_pFinder = nullptr;
  char m_szFindCommunity[kPswCommunityLimit + 1] = {};
  char m_szOptionCommunity[kPswCommunityLimit + 1] = {};
  CPSWStatusInfo* m_pStatusInfo = nullptr;
};

// The session of a handle (read), or null for a null handle.
inline CPSWSession* PSW_SessionOf(void* handle) { return static_cast<CPSWSession*>(handle); }
