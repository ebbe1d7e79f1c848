#include "platform/routines.hpp"

#include <string>
#include <unordered_map>

namespace platform {
namespace {
struct table {
    std::unordered_map<int, routine> by_id;
    std::unordered_map<std::string, int> by_name;
};
table& routines() {
    static table t;
    return t;
}
}  // namespace

void routine_add(int id, std::string_view name, routine fn) {
    auto& t = routines();
    t.by_id[id] = std::move(fn);
    t.by_name[std::string(name)] = id;
}

int routine_find(std::string_view name) {
    auto& t = routines();
    auto it = t.by_name.find(std::string(name));
    return it == t.by_name.end() ? -1 : it->second;
}

bool routine_exists(int id) { return routines().by_id.count(id) != 0; }

value routine_run(int id, const std::vector<value>& args) {
    auto& t = routines();
    auto it = t.by_id.find(id);
    if (it == t.by_id.end() || !it->second) return 0.0;
    // A copy, so that a routine that registers routines cannot pull itself from under its own feet.
    routine fn = it->second;
    return fn(args);
}

void routine_clear() { routines() = table{}; }

}  // namespace platform
