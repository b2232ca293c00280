// Discovery of the supported printers: one sysObjectID GetRequest to an
// address or the local network's broadcast through kestpmc's discovery object,
// the replies kept when they name a model of the model table and pass the
// caller's filters, handed out one by one.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"
#include "psw_memory.h"

class IPmcFindDeviceSnmp;
class IPmcSnmpPacketList;

// A row of a model table: replies whose sysObjectID is the prefix or lies
// under it are of the model. A table ends with a row whose model is null.
struct PswModelRow {
  const char* prefix;
  const char* model;
};

// The library's one model table.
extern const PswModelRow kPswModelTable[];

// The filters a finder keeps, and the longest filter text (a 64-byte field).
inline constexpr std::uint32_t kPswFilterSlots = 50;
inline constexpr std::uint32_t kPswFilterLimit = 63;

// One printer found: texts cut to their fields.
struct PswFoundDevice {
  char szObjectId[64];
  char szModel[64];
  char szAddress[32];
  PswFoundDevice* pNext;
};

// The results of one search, newest first.
struct PswFoundList {
  std::int32_t count;
  std::int32_t cursor;  // entries already handed out
  PswFoundDevice* head;
};

class CPSWDeviceFinder : public CPswHeapObject {
 public:
  CPSWDeviceFinder();
  virtual ~CPSWDeviceFinder();
  CPSWDeviceFinder(const CPSWDeviceFinder&) = delete;
  CPSWDeviceFinder& operator=(const CPSWDeviceFinder&) = delete;

  // A non-null text (read, at most 255 characters) replaces the community.
  void set_community(const char* text);
  // Stores prefix (read, at most 63 characters) in the first empty slot; with
  // every slot taken it is dropped.
  void add_filter(const char* prefix);
  void clear_filters();
  // Hands the results out again from the newest.
  void reset_position();

  // Forgets the previous search and sets up the discovery object for address
  // (read) and an empty result list. Logs and answers kestpmc's failures.
  NPmcResult::ECode start(std::int32_t protocol, const char* address, std::uint32_t timeout_ms,
                          std::uint32_t retries, std::uint32_t max_size);
  // Asks for sysObjectID and keeps the replies of models (read) that pass the
  // filters; *count (written) is 0 first, the number kept on success.
  NPmcResult::ECode search(const PswModelRow* models, std::int32_t* count);
  // Copies the entry at the cursor into the caller's buffers (written) and
  // moves on: false at the end or without results.
  bool next(char* address, char* model, char* reserved, char* object_id);

  // Discards the results and sets up an empty result list: -3 without
  // memory, with no list then.
  NPmcResult::ECode reset_results();
  // The reply handling of search: every packet of replies (read) is matched
  // against models (read) and the filters, and kept or dropped. -8 without a
  // result list; -3 when an entry cannot be made (the entries made stay); an
  // error of the list's iteration is answered as it is.
  NPmcResult::ECode take_replies(const PswModelRow* models, IPmcSnmpPacketList* replies);

  // What a search kept, or null before the first start: for tests.
  const PswFoundList* results() const { return m_pResults; }

 private:
  void discard_results();
  // One reply: the sender and the sysObjectID as text (read).
  NPmcResult::ECode take_reply(const char* sender, const char* object_id);
  // The model row's name for object_id, or null when no row names it.
  const char* model_of(const char* object_id) const;
  bool passes_filters(const char* object_id) const;

  IPmcFindDeviceSnmp* m_pFindDeviceSnmp = nullptr;
  PswFoundList* m_pResults = nullptr;
  char m_szFilters[kPswFilterSlots][kPswFilterLimit + 1] = {};
  const PswModelRow* m_pModels = nullptr;
  char m_szCommunity[256] = {};
};
