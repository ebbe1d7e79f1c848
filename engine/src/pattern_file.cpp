#include "pattern_file.hpp"

#include "engine/utf8.hpp"

#include <hyphen.h>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAROT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAROT_ASAN 1
#endif
#endif
#ifdef TAROT_ASAN
// libhyphen 2.8 loses the digits of a pattern that a file holds twice, as hyph_en_US.dic does: a few bytes,
// once per load, inside the library. Known to the leak checker so that our own leaks still stop a run. The
// library has no frame pointers, so the checker sees only its allocator; what else it allocates for us
// (non-standard breaks, which our files do not have) is freed above.
extern "C" const char* __lsan_default_suppressions() { return "leak:hnj_malloc\n"; }
#endif

namespace engine::detail {

std::unique_ptr<pattern_file> pattern_file::open(const std::string& path) {
    HyphenDict* d = hnj_hyphen_load(path.c_str());
    return d ? std::unique_ptr<pattern_file>(new pattern_file(d)) : nullptr;
}

pattern_file::pattern_file(void* dict) : dict_(dict) {
    const auto* d = static_cast<HyphenDict*>(dict);
    charset_ = d->cset;
    utf8_ = d->utf8 != 0;
}

pattern_file::~pattern_file() { hnj_hyphen_free(static_cast<HyphenDict*>(dict_)); }

std::vector<bool> pattern_file::breaks(std::string_view word, int min_left, int min_right) const {
    const std::size_t chars = utf8_ ? engine::utf8::length(word) : word.size();
    std::vector<bool> after(chars, false);
    if (word.empty() || word.size() > 4096) return after;
    // libhyphen writes one digit per byte and a terminator; for a UTF-8 file it then renumbers them by
    // character.
    std::vector<char> hyphens(word.size() + 5, '0');
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    const int failed =
        hnj_hyphen_hyphenate3(static_cast<HyphenDict*>(dict_), word.data(), static_cast<int>(word.size()),
                              hyphens.data(), nullptr, &rep, &pos, &cut, min_left, min_right, min_left, min_right);
    if (!failed)
        for (std::size_t i = 0; i + 1 < chars; ++i) after[i] = (hyphens[i] - '0') % 2 == 1;
    if (rep) {
        // A non-standard break changes letters at the break, which a split of ours cannot draw: left out.
        // The patterns we ship have none.
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (rep[i] && i < chars) after[i] = false;
            std::free(rep[i]);
        }
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return after;
}

}  // namespace engine::detail
