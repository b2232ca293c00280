// OBJECT IDENTIFIER values, kept as dotted decimal text (1.3.6.1.2.1.1.2.0).
// IPmcAsnObjectID compares, builds up, takes apart and converts identifiers to
// and from table indexes; it shares the object's one IPmcAsnValue.
//
// The text is the contract's form. Beside it an identifier may hold its
// sub-identifiers as numbers, which the BER codec reads and writes; a decoded
// identifier holds only those, and its text is made the first time anything
// asks for it. Either form is filled from the other at most once, under a
// lock, so that several threads may read one identifier.
#pragma once

#include <atomic>
#include <cstdint>

#include "asn/pmc_asn_oid_numbers.h"
#include "asn/pmc_asn_value_class.h"
#include "base/pmc_string.h"

class IPmcAsnObjectID : public virtual IPmcAsnValue {
 public:
  virtual IPmcAsnObjectID* clone_object_id(NPmcResult::ECode* result) = 0;
  // 0 equal, 1 text lies under this, 2 this lies under text, 3 this sorts
  // before text, 4 after it: in the order of the texts, character by character.
  virtual std::int32_t compare_text(const char* text, NPmcResult::ECode* result) = 0;
  virtual std::int32_t compare(IPmcAsnObjectID* other, NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode strip_prefix_text(const char* prefix) = 0;
  virtual NPmcResult::ECode strip_prefix(IPmcAsnObjectID* prefix) = 0;
  // Adds text unchecked.
  virtual NPmcResult::ECode append_text(const char* text) = 0;
  virtual NPmcResult::ECode append_subid(std::uint32_t value) = 0;
  virtual NPmcResult::ECode append(IPmcAsnObjectID* other) = 0;
  virtual NPmcResult::ECode append_index_text(const char* text, NPmcAsnValue::EAsnType type,
                                              std::int32_t implied) = 0;
  virtual NPmcResult::ECode append_index(IPmcAsnValue* value, std::int32_t implied) = 0;
  virtual IPmcAsnObjectID* take_prefix(std::uint32_t count, NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode take_prefix_into(IPmcAsnObjectID* target, std::uint32_t count) = 0;
  virtual std::uint32_t take_first_subid(NPmcResult::ECode* result) = 0;
  virtual IPmcTextBuffer* take_prefix_text(std::uint32_t count, NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode take_prefix_text_into(IPmcTextBuffer* buffer, std::uint32_t count) = 0;
  virtual IPmcAsnValue* take_index(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result,
                                   std::int32_t implied, std::int32_t count) = 0;
  virtual NPmcResult::ECode take_index_into(IPmcAsnValue* value, std::int32_t implied,
                                            std::int32_t count) = 0;
  // count 0xFFFFFFFF removes everything from start on.
  virtual NPmcResult::ECode erase_subids(std::uint32_t start, std::uint32_t count) = 0;
  virtual IPmcAsnValue* get_index(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result,
                                  std::int32_t implied) = 0;
  virtual NPmcResult::ECode get_index_into(IPmcAsnValue* value, std::int32_t implied) = 0;
  virtual NPmcResult::ECode assign_index(IPmcAsnValue* value, std::int32_t implied) = 0;

 protected:
  ~IPmcAsnObjectID() = default;
};

// The value part comes from CPmcAsnValueClass; the second interface,
// IPmcAsnObjectID, is what accept hands the visitor and what both identifiers
// of get_interface answer.
class CPmcAsnObjectID final
    : public CPmcAsnValueClass<CPmcAsnObjectID, CPmcAsnValue, NPmcAsnValue::kObjectId,
                               NPmcAsnInterface::kObjectId, &IPmcAsnVisitor::visit_object_id>,
      public IPmcAsnObjectID {
 public:
  CPmcAsnObjectID() = default;

  // IPmcAsnValue
  IPmcAsnObjectID* get_object_id() override;
  void get_interface(std::uint32_t id, void** out) override;
  // Digit groups separated by single dots, no group but 0 itself starting with 0.
  bool is_valid() override;
  // The first sub-identifier.
  std::uint32_t get_ulong(NPmcResult::ECode* result) override;
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  // The text itself.
  const std::uint8_t* get_bytes(std::uint32_t* length, NPmcResult::ECode* result) override;
  NPmcResult::ECode set_ulong(std::uint32_t value) override;
  // Takes the text unchecked; only the factories check it.
  NPmcResult::ECode set_text(const char* text) override;
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  std::uint32_t get_element(std::uint32_t index, NPmcResult::ECode* result) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_as_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;

  // IPmcAsnObjectID
  IPmcAsnObjectID* clone_object_id(NPmcResult::ECode* result) override;
  std::int32_t compare_text(const char* text, NPmcResult::ECode* result) override;
  std::int32_t compare(IPmcAsnObjectID* other, NPmcResult::ECode* result) override;
  NPmcResult::ECode strip_prefix_text(const char* prefix) override;
  NPmcResult::ECode strip_prefix(IPmcAsnObjectID* prefix) override;
  NPmcResult::ECode append_text(const char* text) override;
  NPmcResult::ECode append_subid(std::uint32_t value) override;
  NPmcResult::ECode append(IPmcAsnObjectID* other) override;
  NPmcResult::ECode append_index_text(const char* text, NPmcAsnValue::EAsnType type,
                                      std::int32_t implied) override;
  NPmcResult::ECode append_index(IPmcAsnValue* value, std::int32_t implied) override;
  IPmcAsnObjectID* take_prefix(std::uint32_t count, NPmcResult::ECode* result) override;
  NPmcResult::ECode take_prefix_into(IPmcAsnObjectID* target, std::uint32_t count) override;
  std::uint32_t take_first_subid(NPmcResult::ECode* result) override;
  IPmcTextBuffer* take_prefix_text(std::uint32_t count, NPmcResult::ECode* result) override;
  NPmcResult::ECode take_prefix_text_into(IPmcTextBuffer* buffer, std::uint32_t count) override;
  IPmcAsnValue* take_index(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result, std::int32_t implied,
                           std::int32_t count) override;
  NPmcResult::ECode take_index_into(IPmcAsnValue* value, std::int32_t implied, std::int32_t count) override;
  NPmcResult::ECode erase_subids(std::uint32_t start, std::uint32_t count) override;
  IPmcAsnValue* get_index(NPmcAsnValue::EAsnType type, NPmcResult::ECode* result,
                          std::int32_t implied) override;
  NPmcResult::ECode get_index_into(IPmcAsnValue* value, std::int32_t implied) override;
  NPmcResult::ECode assign_index(IPmcAsnValue* value, std::int32_t implied) override;

  // For the BER codec inside kestpmc (reached through get_interface with
  // NPmcAsnInterface::kObjectIdClass). The sub-identifiers as numbers, read
  // from the text on first use; null without memory for them.
  const CPmcOidNumbers* numbers();
  // Sets the identifier to the sub-identifiers that fill writes: fill(room,
  // &count) gets room for most numbers and answers kSuccess or its failure.
  // The text is made from the numbers when first asked for. A failure (or
  // kOutOfMemory for the room) leaves the identifier empty.
  template <class Fill>
  NPmcResult::ECode fill_numbers(std::uint32_t most, Fill fill) {
    clear_data();
    std::uint32_t* room = m_numbers.room(most);
    if (room == nullptr) return NPmcResult::kOutOfMemory;
    std::uint32_t count = 0;
    const NPmcResult::ECode code = fill(room, &count);
    if (code == NPmcResult::kSuccess) numbers_filled(count);
    return code;
  }

 protected:
  friend CPmcAsnValueClass;
  // The source's text (through its IPmcAsnObjectID); the count becomes unknown.
  NPmcResult::ECode copy_data(IPmcAsnValue* source);
  // The two texts equal byte for byte.
  bool equal_data(IPmcAsnValue* other);
  // Empty text, count 0.
  void clear_data();

 private:
  // Which forms are filled (m_filled): the text, the numbers or both.
  static constexpr std::uint8_t kTextFilled = 1;
  static constexpr std::uint8_t kNumbersFilled = 2;

  // Makes the text from the numbers unless it is there already: kSuccess, or
  // kOutOfMemory with nothing changed. Every operation that reads or changes
  // the text calls it first.
  NPmcResult::ECode fill_text();
  // Whether the text is yet to be made from the numbers.
  bool text_pending() const { return (m_filled.load(std::memory_order_acquire) & kTextFilled) == 0; }
  // From now on only the text holds: the numbers are forgotten.
  void text_only();
  // The room's first count numbers are the identifier, whose text is empty
  // so far.
  void numbers_filled(std::uint32_t count);
  // Offset of sub-identifier n in the text, or CPmcString::npos when the text
  // has no such sub-identifier.
  std::uint32_t offset_of(std::uint32_t n) const;
  // Length of the text of the first n sub-identifiers.
  std::uint32_t prefix_length(std::uint32_t n);
  // Replaces the text; the count becomes unknown.
  NPmcResult::ECode replace_text(const char* text, std::uint32_t length);
  // Adds a dot (unless the text is empty) and then text.
  NPmcResult::ECode add_text(const char* text, std::uint32_t length);

  CPmcString m_text;
  // Number of sub-identifiers, -1 while unknown.
  std::int32_t m_count = 0;
  // The text's numbers for the codec; every change of the text forgets them.
  CPmcOidNumbers m_numbers;
  // kTextFilled and kNumbersFilled; at least one is set. Set with release
  // order once the form is complete, so a reader that sees it sees the form.
  std::atomic<std::uint8_t> m_filled{kTextFilled};
};
