#pragma once
// Named fields of objects and globals, written out by the scene dump (platform/dump.hpp). Each object type
// lists its own fields once, in object::fields; the program lists its globals the same way.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class object;
struct object_ref;

class field_writer {
public:
    virtual ~field_writer() = default;
    virtual void number(std::string_view name, double v) = 0;
    virtual void text(std::string_view name, std::string_view v) = 0;
    virtual void reference(std::string_view name, const object_ref& o) = 0;      // empty or ended: null
    virtual void numbers(std::string_view name, const std::vector<int>* v) = 0;  // nullptr: null
    virtual void null(std::string_view name) = 0;

    void operator()(std::string_view name, double v) { number(name, v); }
    void operator()(std::string_view name, int v) { number(name, v); }
    void operator()(std::string_view name, const std::string& v) { text(name, v); }
    void operator()(std::string_view name, const char* v) { text(name, v); }
    void operator()(std::string_view name, const object_ref& o) { reference(name, o); }
    void operator()(std::string_view name, const std::shared_ptr<std::vector<int>>& v) { numbers(name, v.get()); }
};

}  // namespace platform
