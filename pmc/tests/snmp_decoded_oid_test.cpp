// Decoded identifiers keep the numbers they were read from and make their
// dotted text only when an operation needs it: every operation answers as on
// an identifier made from the same text, also for copies and when several
// threads ask at once; a text that cannot be made for lack of memory is
// reported and made on the next try.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "snmp_test_support.h"

namespace {

using namespace pmc_snmp_test;

// Identifiers whose decode takes each path: short ones, a first group above
// 80, the largest sub-identifier, and one longer than every inline room.
std::vector<std::string> DecodedOidTexts() {
  std::string longest = "1.3.6.1.4.1";
  for (int i = 0; i < 55; ++i) longest += "." + std::to_string(i * 37);
  return {"1.3.6.1.2.1.1.5.0", "0.39", "2.999.4294967295.0", "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1", longest};
}

// A v1 Response binding each identifier to NULL, decoded into a new packet.
Owned<IPmcSnmpPacket> DecodeOids(const std::vector<std::string>& texts) {
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmcPduType::kResponse);
  for (const std::string& text : texts) {
    EXPECT_EQ(pdu->add_var_bind(Oid(text.c_str()).release(), nullptr), NPmcResult::kSuccess) << text;
  }
  auto target = Target(NPmcSnmp::kVersion1, "harbor", 2000);
  ECode code = NPmcResult::kError;
  const Bytes bytes = Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  EXPECT_EQ(Decode(bytes, packet.get()), NPmcResult::kSuccess);
  return packet;
}

IPmcAsnObjectID* DecodedOidAt(IPmcSnmpPacket* packet, std::uint32_t index) {
  return packet->get_pdu()->get_var_bind_list()->at(index)->get_oid();
}

// Everything an operation answers and leaves behind, as one line.
using OidProbe = std::function<std::string(IPmcAsnObjectID*, const std::string& text)>;

std::string CodeText(ECode code) {
  return "[" + std::to_string(code) + "]";
}

TEST(DecodedOid, AnswersEveryOperationAsTheSameText) {
  const struct {
    const char* name;
    OidProbe probe;
  } probes[] = {
      {"text", [](IPmcAsnObjectID* oid, const std::string&) { return Text(oid); }},
      {"bytes",
       [](IPmcAsnObjectID* oid, const std::string&) {
         std::uint32_t length = 0;
         ECode code = NPmcResult::kError;
         const std::uint8_t* bytes = oid->get_bytes(&length, &code);
         return CodeText(code) + std::string(reinterpret_cast<const char*>(bytes), length);
       }},
      {"length and elements",
       [](IPmcAsnObjectID* oid, const std::string&) {
         std::string seen = std::to_string(oid->get_length()) + ":" + std::to_string(oid->get_index_length(0));
         for (std::uint32_t i = 0; i <= oid->get_length(); ++i) {
           ECode code = NPmcResult::kError;
           const std::uint32_t element = oid->get_element(i, &code);
           seen += " " + std::to_string(element) + CodeText(code);
         }
         return seen;
       }},
      {"first number and validity",
       [](IPmcAsnObjectID* oid, const std::string&) {
         return std::to_string(oid->get_ulong(nullptr)) + (oid->is_valid() ? " valid" : " invalid");
       }},
      {"comparisons",
       [](IPmcAsnObjectID* oid, const std::string& text) {
         std::string seen;
         for (const std::string& other : {text, text + ".1", text.substr(0, 3), std::string("1.3.6.1.2.1.1.10"),
                                          std::string(""), std::string("2")}) {
           ECode code = NPmcResult::kError;
           seen += std::to_string(oid->compare_text(other.c_str(), &code)) + CodeText(code);
         }
         auto same = Oid(text.c_str());
         return seen + std::to_string(oid->compare(same.get(), nullptr)) + (oid->equals(same.get()) ? "=" : "!=");
       }},
      {"copies",
       [](IPmcAsnObjectID* oid, const std::string&) {
         ECode code = NPmcResult::kError;
         Owned<IPmcAsnObjectID> copy(oid->clone_object_id(&code));
         auto assigned = Oid("9.9");
         const ECode copied = assigned->copy_from(oid);
         return CodeText(code) + Text(copy.get()) + "/" + std::to_string(copy->get_length()) + CodeText(copied) +
                Text(assigned.get()) + (copy->equals(oid) ? "=" : "!=");
       }},
      {"append",
       [](IPmcAsnObjectID* oid, const std::string&) {
         auto tail = Oid("4.5");
         const ECode a = oid->append_subid(7);
         const ECode b = oid->append(tail.get());
         const ECode c = oid->append_text("8");
         return CodeText(a) + CodeText(b) + CodeText(c) + Text(oid) + "/" + std::to_string(oid->get_length());
       }},
      {"erase and strip",
       [](IPmcAsnObjectID* oid, const std::string&) {
         const ECode a = oid->erase_subids(1, 2);
         const std::string afterErase = Text(oid);
         const ECode b = oid->strip_prefix_text("1.6");
         return CodeText(a) + afterErase + CodeText(b) + Text(oid) + "/" + std::to_string(oid->get_length());
       }},
      {"take",
       [](IPmcAsnObjectID* oid, const std::string&) {
         ECode code = NPmcResult::kError;
         const std::uint32_t first = oid->take_first_subid(&code);
         IPmcTextBuffer* prefix = oid->take_prefix_text(2, nullptr);
         std::string seen = std::to_string(first) + CodeText(code);
         if (prefix != nullptr) {
           seen += std::string(prefix->get_data(), prefix->get_length());
           prefix->destroy();
         }
         return seen + "|" + Text(oid);
       }},
      {"index",
       [](IPmcAsnObjectID* oid, const std::string&) {
         ECode code = NPmcResult::kError;
         Owned<IPmcAsnValue> index(oid->get_index(NPmcAsnValue::kObjectId, &code, 1));
         return CodeText(code) + (index ? Text(index.get()) : std::string("<none>"));
       }},
  };
  const std::vector<std::string> texts = DecodedOidTexts();
  for (const auto& probe : probes) {
    // Each probe gets identifiers fresh from a decode, whose text is not made yet.
    Owned<IPmcSnmpPacket> packet = DecodeOids(texts);
    for (std::uint32_t i = 0; i < texts.size(); ++i) {
      auto reference = Oid(texts[i].c_str());
      ASSERT_NE(reference, nullptr) << texts[i];
      EXPECT_EQ(probe.probe(DecodedOidAt(packet.get(), i), texts[i]), probe.probe(reference.get(), texts[i]))
          << probe.name << " of " << texts[i];
    }
  }
}

TEST(DecodedOid, ThreadsReadingOneIdentifierAllSeeItsText) {
  const std::vector<std::string> texts = DecodedOidTexts();
  for (int round = 0; round < 20; ++round) {
    Owned<IPmcSnmpPacket> packet = DecodeOids(texts);
    std::vector<std::thread> readers;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
      readers.emplace_back([&, t] {
        for (std::uint32_t i = 0; i < texts.size(); ++i) {
          // Half the threads start with the text, half with a comparison.
          IPmcAsnObjectID* oid = DecodedOidAt(packet.get(), (i + t) % texts.size());
          const std::string& text = texts[(i + t) % texts.size()];
          std::uint32_t length = 0;
          if (t % 2 == 0) {
            const std::uint8_t* bytes = oid->get_bytes(&length, nullptr);
            wrong[t] += bytes == nullptr || std::string(reinterpret_cast<const char*>(bytes), length) != text;
          } else {
            wrong[t] += oid->compare_text(text.c_str(), nullptr) != 0;
          }
        }
      });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0)) << "round " << round;
  }
}

TEST(DecodedOid, ATextWithoutMemoryIsReportedAndMadeLater) {
  const std::vector<std::string> texts = DecodedOidTexts();
  Owned<IPmcSnmpPacket> packet = DecodeOids(texts);
  // The longest identifier's text is formatted in a heap block of its own.
  IPmcAsnObjectID* oid = DecodedOidAt(packet.get(), static_cast<std::uint32_t>(texts.size() - 1));
  const std::string& text = texts.back();
  auto same = Oid(text.c_str());
  const struct {
    const char* name;
    std::function<bool()> refused;
  } reads[] = {
      {"get_bytes",
       [&] {
         std::uint32_t length = 7;
         ECode code = NPmcResult::kSuccess;
         return oid->get_bytes(&length, &code) == nullptr && length == 0 && code == NPmcResult::kOutOfMemory;
       }},
      {"compare_text",
       [&] {
         ECode code = NPmcResult::kSuccess;
         return oid->compare_text(text.c_str(), &code) == -1 && code == NPmcResult::kOutOfMemory;
       }},
      {"append_subid", [&] { return oid->append_subid(1) == NPmcResult::kOutOfMemory; }},
      {"erase_subids", [&] { return oid->erase_subids(0, 1) == NPmcResult::kOutOfMemory; }},
      {"equals", [&] { return !oid->equals(same.get()); }},
  };
  for (const auto& read : reads) {
    platform::testing::FailNthCall("HeapAlloc", 1);
    EXPECT_TRUE(read.refused()) << read.name;
    platform::testing::ClearFailures();
    // Nothing was lost: the numbers still answer, and the text comes now.
    EXPECT_EQ(oid->get_length(), 61u) << read.name;
    EXPECT_EQ(oid->get_element(60, nullptr), 54u * 37u) << read.name;
  }
  EXPECT_EQ(Text(oid), text);
}

// The bindings of a long message are made in several shared blocks. Parts
// taken out of bindings of each block, a whole binding taken out, and a list
// whose last binding was added after the decode: every block still goes with
// the last of its parts.
TEST(DecodedBindingBlocks, EveryBlockGoesWithItsLastPart) {
  Bytes bindings;
  for (std::uint8_t i = 0; i < 23; ++i) bindings = Cat({bindings, Binding(Tlv(0x02, Bytes{i}))});
  const Bytes message = Message(0, "harbor", 0xA2, Body(9, 0, 0, bindings));
  const std::size_t blocksBefore = platform::testing::LiveHeapBlockCount();
  for (const bool addLast : {false, true}) {
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(Decode(message, packet.get()), NPmcResult::kSuccess);
    IPmcVarBindList* list = packet->get_pdu()->get_var_bind_list();
    ASSERT_EQ(list->count(), 23u);
    for (std::uint32_t i = 0; i < 23; ++i) EXPECT_EQ(Text(list->at(i)->get_value()), std::to_string(i));
    IPmcAsnObjectID* oidOfFirstBlock = nullptr;
    list->at(3)->take(&oidOfFirstBlock, nullptr);
    IPmcAsnValue* valueOfSecondBlock = nullptr;
    list->at(15)->take(nullptr, &valueOfSecondBlock);
    IPmcAsnObjectID* lastOid = nullptr;
    IPmcAsnValue* lastValue = nullptr;
    list->at(22)->take(&lastOid, &lastValue);
    IPmcVarBind* whole = nullptr;
    ASSERT_EQ(list->remove(0, &whole), NPmcResult::kSuccess);
    if (addLast) {
      ASSERT_EQ(list->add(Oid("1.3.6.1.9").release(), nullptr), NPmcResult::kSuccess);
    }
    packet.reset();
    EXPECT_EQ(Text(oidOfFirstBlock), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(Text(valueOfSecondBlock), "15");
    EXPECT_EQ(Text(lastValue), "22");
    EXPECT_EQ(Text(whole->get_value()), "0");
    lastValue->destroy();
    whole->destroy();
    oidOfFirstBlock->destroy();
    valueOfSecondBlock->destroy();
    lastOid->destroy();
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocksBefore) << (addLast ? "with an added binding" : "");
  }
}

}  // namespace
