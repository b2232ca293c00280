// The registry of the graphics engine's objects and the log of drawing
// services that drivers fell back to.
#include "engine_objects.h"

#include <platform/testing_engine.h>

#include <map>

namespace platform::engine {
namespace {

// Keeps a map from record addresses to the objects it owns, and a text log of drawing calls, both
// guarded by one recursive lock. Register gives ownership to the map, while Find lends a raw
// pointer that lasts until the entry is replaced or removed. The two accessors take no lock, so
// their callers must hold it.
std::map<const void*, std::unique_ptr<EngineObject>>& Objects() {
  static auto* objects = new std::map<const void*, std::unique_ptr<EngineObject>>;
  return *objects;
}

std::vector<std::string>& CallLog() {
  static auto* log = new std::vector<std::string>;
  return *log;
}

}  // namespace

std::recursive_mutex& EngineLock() {
  // Allocated once and never deleted, so the lock still exists for code that runs during static
  // destruction.
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

void Register(const void* record, std::unique_ptr<EngineObject> object) {
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  Objects()[record] = std::move(object);
}

EngineObject* Find(const void* record) {
  if (record == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  auto it = Objects().find(record);
  return it == Objects().end() ? nullptr : it->second.get();
}

bool Unregister(const void* record) {
  // Declared outside the inner block so that the object's destructor runs after this function's
  // guard is released and the entry is gone.
  std::unique_ptr<EngineObject> dying;
  {
    std::lock_guard<std::recursive_mutex> guard(EngineLock());
    auto it = Objects().find(record);
    if (it == Objects().end()) return false;
    dying = std::move(it->second);
    Objects().erase(it);
  }
  return true;
}

std::size_t LiveObjectCount() {
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  return Objects().size();
}

void RecordCall(std::string text) {
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  CallLog().push_back(std::move(text));
}

std::vector<std::string> TakeCalls() {
  std::lock_guard<std::recursive_mutex> guard(EngineLock());
  std::vector<std::string> calls;
  // The swap leaves the log empty, so a recorded call is handed out once.
  calls.swap(CallLog());
  return calls;
}

}  // namespace platform::engine

namespace platform::testing {

std::size_t LiveEngineObjectCount() {
  return platform::engine::LiveObjectCount();
}

std::vector<std::string> TakeEngineCalls() {
  return platform::engine::TakeCalls();
}

}  // namespace platform::testing
