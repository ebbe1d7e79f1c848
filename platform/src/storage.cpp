#include "platform/storage.hpp"

namespace platform {
namespace {
std::function<void()>& persist_call() {
    static std::function<void()> f;
    return f;
}
}  // namespace

storage_place& storage() {
    static storage_place place;
    return place;
}

void persist() {
    if (const auto& f = persist_call()) f();
}

void set_persist(std::function<void()> after_commit) { persist_call() = std::move(after_commit); }

}  // namespace platform
