// The exports that bind a printer and ask for its options: each checks its
// arguments, answers -8 while nothing is bound, and forwards to the option
// object's overload of its type.
#include <cstring>

#include "psw_address.h"
#include "psw_exports.h"
#include "psw_option.h"
#include "psw_session.h"

namespace {

// The option object of a bound session, or null.
CPSWSorrelKTROption* PswBoundOption(PSWHANDLE handle) { return PSW_SessionOf(handle)->option(); }

}  // namespace

// The check comes before the session is touched, and bind_device's result goes to the caller
// unchanged.
extern "C" std::int32_t PSWInitDevice(PSWHANDLE handle, const char* address, std::int32_t protocol,
                                      std::uint32_t timeout_ms, std::uint32_t retries) {
  CPSWSession* session = PSW_SessionOf(handle);
  if (session == nullptr || address == nullptr) return NPmcResult::kInvalidArgument;
  // A text the option object could not hold, or in the wrong form, leaves the
  // binding as it was.
  const NPmcResult::ECode checked = PSW_CheckAddress(address, protocol);
  if (checked != NPmcResult::kSuccess) return checked;
  return session->bind_device(address, protocol, timeout_ms, retries);
}

// PswBoundOption reads through the session without a check, so each export here must rule out a
// null session before calling it.
extern "C" std::int16_t PSWIsSupportedOID(PSWHANDLE handle, const char* oid) {
  // The code -2 becomes 0xFFFE in 16 bits. It is neither 0 nor 1, so a caller should compare with
  // 1 instead of testing for non-zero.
  if (PSW_SessionOf(handle) == nullptr) return static_cast<std::int16_t>(NPmcResult::kInvalidArgument);
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  // This comes before the test for an empty text, so an unbound session answers 0 even for a null
  // oid.
  if (option == nullptr) return 0;
  if (oid == nullptr || oid[0] == '\0') return 1;
  return option->is_supported_OID(oid) ? 1 : 0;
}

extern "C" std::int32_t PSWRefreshOptions(PSWHANDLE handle) {
  if (PSW_SessionOf(handle) == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  if (option == nullptr) return NPmcResult::kNotInitialized;
  return option->refresh_options();
}

// The caller's value is written only on success; with an unknown name it keeps what it held.
extern "C" std::int32_t PSWGetOptionValueBoolean(PSWHANDLE handle, const char* name, std::uint16_t /*index*/,
                                                 std::int16_t* value) {
  if (PSW_SessionOf(handle) == nullptr || name == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  if (option == nullptr) return NPmcResult::kNotInitialized;
  // The flags are not indexed: every index asks index 0.
  bool set = false;
  const NPmcResult::ECode code = option->get_option(name, &set, 0);
  if (code == NPmcResult::kSuccess) *value = set ? 1 : 0;
  return code;
}

// The 16-bit index widens to int without a sign, so it cannot turn negative: 65535 stays 65535 and
// a tray name answers -11 for it. Names of the whole printer ignore it.
extern "C" std::int32_t PSWGetOptionValueInteger(PSWHANDLE handle, const char* name, std::uint16_t index,
                                                 std::int32_t* value) {
  if (PSW_SessionOf(handle) == nullptr || name == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  if (option == nullptr) return NPmcResult::kNotInitialized;
  return option->get_option(name, value, static_cast<int>(index));
}

// The arguments and the binding are still checked first, so a null pointer answers -2 and an
// unbound session -8 before any name gets its -5.
extern "C" std::int32_t PSWGetOptionValueUInteger(PSWHANDLE handle, const char* name, std::uint16_t index,
                                                  std::uint32_t* value) {
  if (PSW_SessionOf(handle) == nullptr || name == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  if (option == nullptr) return NPmcResult::kNotInitialized;
  return option->get_option(name, value, static_cast<int>(index));
}

extern "C" std::int32_t PSWGetOptionValueString(PSWHANDLE handle, const char* name, std::uint16_t index,
                                                char* value) {
  if (PSW_SessionOf(handle) == nullptr || name == nullptr || value == nullptr) return NPmcResult::kInvalidArgument;
  CPSWSorrelKTROption* option = PswBoundOption(handle);
  if (option == nullptr) return NPmcResult::kNotInitialized;
  // get_option sets this to a text inside the option object; copying it lets the caller's text
  // outlast the next refresh or binding.
  const char* text = nullptr;
  const NPmcResult::ECode code = option->get_option(name, &text, static_cast<int>(index));
  // No size is passed in, so the caller's buffer must hold the longest text. The largest fields,
  // such as the system name and the tray description, take 256 bytes with their terminator. On
  // failure nothing is copied, as text is still null.
  if (code == NPmcResult::kSuccess) std::strcpy(value, text);
  return code;
}
