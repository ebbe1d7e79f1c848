#pragma once
// The routine table: markup and user tags name routines by integer id; names map to ids.
#include "platform/types.hpp"

#include <functional>
#include <string_view>
#include <vector>

namespace platform {

using routine = std::function<value(const std::vector<value>& args)>;

// Registers fn under id and name, replacing an earlier routine of that id.
void routine_add(int id, std::string_view name, routine fn);
int routine_find(std::string_view name);  // -1 when no routine has that name
bool routine_exists(int id);
// Runs the routine; an unknown id does nothing and gives the number 0.
value routine_run(int id, const std::vector<value>& args = {});
void routine_clear();  // forgets every routine (tests)

}  // namespace platform
