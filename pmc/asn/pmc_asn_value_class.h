// The operations every value class answers in the same way, written once: a
// class names its type, the identifier get_interface answers with it and the
// visitor operation accept calls, and keeps only its data operations.
#pragma once

#include <cstdint>
#include <new>

#include "asn/pmc_asn_value.h"

// Between a value class and its parent (CPmcAsnValue or another value class):
//   accept         visitor == null: kInvalidArgument; else (visitor->*Visit)(this)
//   clone          a blank object of the class, initialize, copy_from(this)
//   copy_from      null or another type: kInvalidArgument; else copy_data(source)
//   clear          clear_data()
//   get_type       Type
//   equals         same type and equal_data(other)
//   get_interface  Interface gives this class's part, any other identifier goes
//                  to Chain (the parent unless a class skips one)
// The class provides copy_data, equal_data and clear_data for its data, or
// inherits them from its parent; a class without data keeps CPmcAsnValue's. A
// class whose type or blank object depends on the object itself hides
// type_number or blank. A class that declares any of these lets the template
// reach them with "friend CPmcAsnValueClass;". The object identifier, whose
// identifiers hand out its second interface, keeps its own get_interface.
template <class Self, class Parent, NPmcAsnValue::EAsnType Type, std::uint32_t Interface, auto Visit,
          class Chain = Parent>
class CPmcAsnValueClass : public Parent {
 public:
  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override {
    if (visitor == nullptr) return NPmcResult::kInvalidArgument;
    return (visitor->*Visit)(self());
  }

  IPmcAsnValue* clone(NPmcResult::ECode* result) override {
    return this->finish_clone(self()->blank(), result);
  }

  NPmcResult::ECode copy_from(IPmcAsnValue* source) override {
    if (!this->same_type(source)) return NPmcResult::kInvalidArgument;
    return self()->copy_data(source);
  }

  void clear() override { self()->clear_data(); }

  NPmcAsnValue::EAsnType get_type() override { return self()->type_number(); }

  bool equals(IPmcAsnValue* other) override { return this->same_type(other) && self()->equal_data(other); }

  void get_interface(std::uint32_t id, void** out) override {
    if (out == nullptr) return;
    if (id == Interface) {
      *out = self();
      return;
    }
    this->Chain::get_interface(id, out);
  }

 protected:
  CPmcAsnValueClass() = default;

  NPmcAsnValue::EAsnType type_number() { return Type; }
  // A new object of the class before initialize; null without memory.
  CPmcAsnValue* blank() { return new (std::nothrow) Self(); }

 private:
  Self* self() { return static_cast<Self*>(this); }
};
