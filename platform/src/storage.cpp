#include "platform/storage.hpp"

namespace platform {
namespace {
// At namespace scope, so that they are made before main and outlast anything made later that calls them
// as the program ends (the journal's thread finishing its writes).
storage_place place;
std::function<void()> persist_call;
}  // namespace

storage_place& storage() { return place; }

void persist() {
    if (persist_call) persist_call();
}

void set_persist(std::function<void()> after_commit) { persist_call = std::move(after_commit); }

}  // namespace platform
