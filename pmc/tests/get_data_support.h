// What the get-data and discovery tests share: the objects owned through
// their release, and the rows of a walk read back as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "snmp/pmc_get_data.h"
#include "snmp_session_support.h"

namespace pmc_get_data_test {

using namespace pmc_session_test;

struct Release {
  template <class T>
  void operator()(T* object) const {
    object->release();
  }
};
template <class T>
using Held = std::unique_ptr<T, Release>;

// A new object of a factory that must succeed.
template <class T>
Held<T> Made(T* (*factory)(NPmcResult::ECode*)) {
  NPmcResult::ECode code = NPmcResult::kError;
  Held<T> made(factory(&code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  return made;
}
inline Held<IPmcGetData> NewReader() { return Made(&pmc_create_get_data); }
inline Held<IPmcFindDeviceSnmp> NewFinder() { return Made(&pmc_create_find_device_snmp); }

// Each row of a walk as "name=value name=value ...".
inline std::vector<std::string> RowsOf(IPmcPduList* list) {
  std::vector<std::string> rows;
  IPmcListIterator* it = list->create_iterator(nullptr);
  for (IPmcPdu* pdu; (pdu = list->item_at(it)) != nullptr; list->advance(it)) {
    std::string row;
    for (std::uint32_t i = 0; i < CountOf(pdu); ++i)
      row += (i == 0 ? "" : " ") + NameAt(pdu, i) + "=" + ValueAt(pdu, i);
    rows.push_back(row);
  }
  list->destroy_iterator(it);
  return rows;
}

inline Owned<IPmcPduList> NewPduList() { return Owned<IPmcPduList>(pms_create_pdu_list(nullptr)); }

}  // namespace pmc_get_data_test
