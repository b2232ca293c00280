// The table walk's decisions and the numeric order of names under libFuzzer.
// The input is text. A first line "order" is followed by two identifier
// texts, one per line: the numeric order must agree with a reference over the
// parsed arcs (and be antisymmetric). Otherwise the first line is the root
// and each further line one reply, its names separated by spaces; the walk
// takes the replies in turn until it stops. Properties: every row added lies
// under or over the root, the first names of the rows rise strictly in
// numeric order, a row is a whole reply, and the walk stops with -7 exactly
// at a reply without names. A property that fails aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "asn/pmc_asn_factories.h"
#include "snmp/pmc_oid_order.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_table_walk.h"

namespace {

void WalkCheck(bool holds) {
  if (!holds) std::abort();
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The arcs of a dotted text whose arcs fit in 64 bits; false otherwise.
bool ParseArcs(const std::string& text, std::vector<std::uint64_t>* arcs) {
  if (text.empty()) return true;
  for (const std::string& arc : SplitAt(text, '.')) {
    if (arc.empty() || arc.size() > 18) return false;
    std::uint64_t value = 0;
    for (char c : arc) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    arcs->push_back(value);
  }
  return true;
}

std::int32_t Order(const std::string& a, const std::string& b) {
  return pmc_oid_numeric_order(a.data(), static_cast<std::uint32_t>(a.size()), b.data(),
                               static_cast<std::uint32_t>(b.size()));
}

void CheckOrder(const std::string& a, const std::string& b) {
  const std::int32_t order = Order(a, b);
  WalkCheck(order >= -1 && order <= 1);
  WalkCheck(Order(b, a) == -order);
  std::vector<std::uint64_t> arcs_a, arcs_b;
  if (!ParseArcs(a, &arcs_a) || !ParseArcs(b, &arcs_b)) return;
  const std::int32_t reference = arcs_a < arcs_b ? -1 : (arcs_b < arcs_a ? 1 : 0);
  WalkCheck(order == reference);
}

std::string FirstName(IPmcPdu* pdu) {
  IPmcVarBind* binding = pdu->get_var_bind_list()->at(0);
  std::uint32_t length = 0;
  const std::uint8_t* bytes = binding->get_oid()->get_bytes(&length, nullptr);
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

void CheckWalk(const std::vector<std::string>& lines) {
  IPmcAsnObjectID* root = pmc_create_asn_object_id(lines[0].c_str(), nullptr);
  if (root == nullptr) return;
  IPmcPduList* out = pms_create_pdu_list(nullptr);
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  WalkCheck(out != nullptr && pdu != nullptr);
  WalkCheck(pdu->add_var_bind(pmc_create_asn_object_id(lines[0].c_str(), nullptr), nullptr) == NPmcResult::kSuccess);
  CPmcTableWalk walk(root);
  WalkCheck(walk.start(pdu) == NPmcResult::kSuccess);
  // The identifier holds the text up to its first zero byte.
  std::string previous = lines[0].c_str();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The reply replaces the request's bindings, as the session does.
    IPmcVarBindList* bindings = pdu->get_var_bind_list();
    while (bindings != nullptr && bindings->count() > 0) bindings->remove(0, nullptr);
    std::uint32_t names = 0;
    for (const std::string& name : SplitAt(lines[i], ' ')) {
      IPmcAsnObjectID* oid = name.empty() ? nullptr : pmc_create_asn_object_id(name.c_str(), nullptr);
      if (oid == nullptr) continue;
      WalkCheck(pdu->add_var_bind(oid, nullptr) == NPmcResult::kSuccess);
      ++names;
    }
    const std::uint32_t before = out->count();
    NPmcResult::ECode code = NPmcResult::kError;
    const CPmcTableWalk::EStep step = walk.step(pdu, out, &code);
    if (names == 0) {
      WalkCheck(step == CPmcTableWalk::kStop && code == NPmcResult::kNoResult && out->count() == before);
      break;
    }
    if (out->count() != before) {
      WalkCheck(out->count() == before + 1 && code == NPmcResult::kSuccess);
      const std::string first = FirstName(pdu);
      WalkCheck(Order(first, previous) > 0);
      const std::int32_t relation = root->compare_text(first.c_str(), nullptr);
      WalkCheck(relation == 1 || relation == 2);
      IPmcListIterator* it = out->create_iterator(nullptr);
      IPmcPdu* last = nullptr;
      for (IPmcPdu* row; (row = out->item_at(it)) != nullptr; out->advance(it)) last = row;
      out->destroy_iterator(it);
      WalkCheck(last != nullptr && last->get_var_bind_list()->count() == names);
      previous = first;
    } else {
      WalkCheck(step == CPmcTableWalk::kStop);
    }
    if (step == CPmcTableWalk::kStop) break;
  }
  pdu->destroy();
  out->destroy();
  root->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::vector<std::string> lines = SplitAt(std::string(reinterpret_cast<const char*>(data), size), '\n');
  if (lines[0] == "order") {
    if (lines.size() >= 3) CheckOrder(lines[1], lines[2]);
    return 0;
  }
  if (lines.size() >= 2 && lines.size() <= 64) CheckWalk(lines);
  return 0;
}
