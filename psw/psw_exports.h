// The flat interface of the printer status library kestpsw: undecorated C
// functions (cdecl on both processors). Results are kestpmc's NPmcResult
// codes as 32-bit signed integers; the Boolean exports answer a 16-bit 1 or 0.
// Texts are zero-terminated ANSI. The handle belongs to the caller from
// PSWInit to PSWUnInit; one thread at a time may use it.
#pragma once

#include <cstdint>

#include "psw_status_records.h"

// An opaque session handle.
typedef void* PSWHANDLE;

extern "C" {

// Sessions and commands.
std::int32_t PSWInit(PSWHANDLE* handle);
void PSWUnInit(PSWHANDLE handle);
// "CmdSetCommunityGetOption" or "CmdSetCommunityFind" with a community of at
// most 255 characters (an empty one empties it); -5 for any other command.
std::int32_t PSWCommandString(PSWHANDLE handle, const char* command, const char* value);
// No integer command exists: -5.
std::int32_t PSWCommandInteger(PSWHANDLE handle, const char* command, std::int32_t* value);
// 1 when kestpmc can make a datagram socket of the protocol (1 IP, 2 IPX).
std::int16_t PSWTransportAvailable(std::int32_t protocol);

// Discovery of supported printers.
std::int32_t PSWFindDeviceSNMP(PSWHANDLE handle, const char* address, std::int32_t protocol,
                               std::uint32_t timeout_ms, std::uint32_t retries, std::int32_t* count);
std::int32_t PSWFindAddFilter(PSWHANDLE handle, const char* object_id_prefix);
void PSWFindClearFilter(PSWHANDLE handle);
void PSWFindResetPosition(PSWHANDLE handle);
// Buffers of at least 32, 64, 1 and 64 bytes.
std::int16_t PSWGetDeviceNext(PSWHANDLE handle, char* address, char* model, char* reserved, char* object_id);

// Binding one printer and asking for its installed options. The printer
// must be of the supported platform; a refresh reads its options, the
// getters answer them by option name (indexed names by tray, 0 to count - 1).
std::int32_t PSWInitDevice(PSWHANDLE handle, const char* address, std::int32_t protocol, std::uint32_t timeout_ms,
                           std::uint32_t retries);
// 0xFFFE for a null handle; 0 while nothing is bound; 1 for a null or empty
// text; else whether the printer's sysObjectID begins with oid.
std::int16_t PSWIsSupportedOID(PSWHANDLE handle, const char* oid);
std::int32_t PSWRefreshOptions(PSWHANDLE handle);
// The index is ignored: the flags are not indexed.
std::int32_t PSWGetOptionValueBoolean(PSWHANDLE handle, const char* name, std::uint16_t index, std::int16_t* value);
std::int32_t PSWGetOptionValueInteger(PSWHANDLE handle, const char* name, std::uint16_t index, std::int32_t* value);
// No option is unsigned: -5 for every name.
std::int32_t PSWGetOptionValueUInteger(PSWHANDLE handle, const char* name, std::uint16_t index,
                                       std::uint32_t* value);
// Copies the text with its terminator into value (at least 256 bytes).
std::int32_t PSWGetOptionValueString(PSWHANDLE handle, const char* name, std::uint16_t index, char* value);

// Status: counts rebuild their records from the printer; the getters copy
// record index (0 to count - 1) of the records last built.
std::int32_t PSWGetNumberOfStorageInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetStorageInfo(PSWHANDLE handle, std::int32_t index, PSWStorageInfo* record);
std::int32_t PSWGetNumberOfDeviceInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetDeviceInfo(PSWHANDLE handle, std::int32_t index, PSWDeviceInfo* record);
std::int32_t PSWGetPrinterInfo(PSWHANDLE handle, PSWPrinterInfo* record);
std::int32_t PSWGetNumberOfInputTrayInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetInputTrayInfo(PSWHANDLE handle, std::int32_t index, PSWInputTrayInfo* record);
std::int32_t PSWGetNumberOfOutputTrayInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetOutputTrayInfo(PSWHANDLE handle, std::int32_t index, PSWOutputTrayInfo* record);
std::int32_t PSWGetNumberOfTonerInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetTonerInfo(PSWHANDLE handle, std::int32_t index, PSWTonerInfo* record);
std::int32_t PSWGetNumberOfAlertInfo(PSWHANDLE handle, std::int32_t* count);
std::int32_t PSWGetAlertInfo(PSWHANDLE handle, std::int32_t index, PSWAlertInfo* record);
// selection 0 every job, 1 jobs of a class other than 17, 2 jobs of class 17.
std::int32_t PSWGetNumberOfJobInfo(PSWHANDLE handle, std::uint32_t selection, std::int32_t* count);
std::int32_t PSWGetJobInfo(PSWHANDLE handle, std::int32_t index, PSWJobInfo* record);
// which 0 the localization character set, 1 the job character set.
std::int32_t PSWGetCharSet(PSWHANDLE handle, std::uint32_t which, std::int32_t* value);

}  // extern "C"
