#pragma once
// One hyphenation pattern file, read by libhyphen. The only place that sees libhyphen, so that a build for
// another platform only has to supply the library.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

class pattern_file {
public:
    // nullptr when the file cannot be read as patterns.
    static std::unique_ptr<pattern_file> open(const std::string& path);
    ~pattern_file();
    pattern_file(const pattern_file&) = delete;
    pattern_file& operator=(const pattern_file&) = delete;

    const std::string& charset() const { return charset_; }  // as the file's first line names it
    // For a lower-case word in the file's charset: after[i] is true when a hyphen may follow character i,
    // with at least min_left characters before it and min_right after.
    std::vector<bool> breaks(std::string_view word, int min_left, int min_right) const;

private:
    explicit pattern_file(void* dict);
    void* dict_;  // HyphenDict
    std::string charset_;
    bool utf8_;
};

}  // namespace engine::detail
