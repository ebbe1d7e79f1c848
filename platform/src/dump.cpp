// The scene dump as JSON, written by hand: the values are few and simple (numbers, texts, references,
// lists of numbers), and the texts are markup that must come out byte for byte.
#include "platform/dump.hpp"

#include "json_text.hpp"
#include "platform/file_write.hpp"
#include "platform/runtime.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform {
namespace {
using json::put_number;
using json::put_string;

// Writes the fields of one JSON object; the caller writes the braces.
class json_writer final : public field_writer {
public:
    // Appends straight to the caller's string, so both references must outlive the writer. Each
    // JSON object needs a writer of its own, since first_ decides where commas go.
    json_writer(std::string& out, const runtime& r) : out_(out), r_(r) {}

    void number(std::string_view name, double v) override {
        key(name);
        put_number(out_, v);
    }
    void text(std::string_view name, std::string_view v) override {
        key(name);
        put_string(out_, v);
    }
    // Names the object by its type and its place among live objects of that type, in each_object
    // order: the third of a type has index 2. dump_json lists objects in the same order, so a
    // reader can find it there. A reference that no longer resolves becomes null.
    void reference(std::string_view name, const object_ref& o) override {
        key(name);
        const object* live = r_.resolve(o);
        if (!live) {
            out_ += "null";
            return;
        }
        int index = 0;
        bool before = true;
        r_.each_object([&](const object& each) {
            // The walk goes on to the end, but counting stops at the object itself.
            if (&each == live)
                before = false;
            else if (before && std::strcmp(each.type_name(), live->type_name()) == 0)
                ++index;
        });
        out_ += "{\"type\": ";
        put_string(out_, live->type_name());
        out_ += ", \"index\": " + std::to_string(index) + "}";
    }
    void numbers(std::string_view name, const std::vector<int>* v) override {
        key(name);
        // No list is written as null, which keeps it apart from an empty list, written as [].
        if (!v) {
            out_ += "null";
            return;
        }
        out_ += '[';
        for (std::size_t i = 0; i < v->size(); ++i) out_ += (i ? ", " : "") + std::to_string((*v)[i]);
        out_ += ']';
    }
    void null(std::string_view name) override {
        key(name);
        out_ += "null";
    }

private:
    void key(std::string_view name) {
        // The comma goes before each field but the first, so none is left hanging after the last.
        if (!first_) out_ += ", ";
        first_ = false;
        put_string(out_, name);
        out_ += ": ";
    }
    std::string& out_;
    const runtime& r_;
    bool first_ = true;
};

}  // namespace

std::string dump_json(const runtime& r) {
    std::string out = "{\"screen\": ";
    put_string(out, r.screen_name());
    out += ",\n \"frame\": " + std::to_string(r.frame_count());
    out += ",\n \"globals\": {";
    json_writer globals(out, r);
    r.describe_globals(globals);
    out += "},\n \"objects\": [";
    bool first = true;
    r.each_object([&](const object& o) {
        // The same comma rule for the objects; with none at all the list closes as [].
        out += first ? "\n  {" : ",\n  {";
        first = false;
        out += "\"type\": ";
        put_string(out, o.type_name());
        out += ", \"x\": ";
        put_number(out, o.x);
        out += ", \"y\": ";
        put_number(out, o.y);
        out += ", \"depth\": " + std::to_string(o.depth) + ", \"fields\": {";
        // A new writer for each object, so that its first field gets no comma.
        json_writer fields(out, r);
        o.fields(fields);
        out += "}}";
    });
    out += "]}\n";
    return out;
}

// The whole text is built before write_file is called, so an exception while describing the scene
// leaves the file untouched.
void write_dump(const runtime& r, const std::string& path) { write_file(path, dump_json(r)); }

}  // namespace platform
