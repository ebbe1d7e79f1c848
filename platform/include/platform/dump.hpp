#pragma once
// The scene dump: the screen, the frame number, the program's globals and every live object with its
// fields, as JSON. Scripted runs are checked through it (the script command "dump FILE.json").
//
//   {"screen": "r_main", "frame": 12,
//    "globals": {"menu": "start", "id_posadki": {"type": "_posadka", "index": 0}, ...},
//    "objects": [{"type": "_contr", "x": 0, "y": 0, "depth": 0, "fields": {"izm": 0}}, ...]}
//
// An object reference is written as its type and its index among the live objects of that type, in
// creation order, or null. Texts are written as they are held (UTF-8, JSON-escaped).
#include <string>

namespace platform {

class runtime;

std::string dump_json(const runtime& r);
// Writes dump_json to the file as a whole (see write_file). Throws std::runtime_error naming the file
// and the reason on failure.
void write_dump(const runtime& r, const std::string& path);

}  // namespace platform
