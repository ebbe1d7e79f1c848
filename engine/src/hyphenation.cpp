// Dictionary hyphenation: the loaded pattern files by script, and the breaks of a word.
//
// A word as the layout sees it may hold punctuation, a trailing space or U+00A0 between words. Each run of
// letters is looked up on its own, lower-cased and written in its dictionary's charset.
#include "engine/hyphenation.hpp"

#include "engine/markup.hpp"
#include "engine/utf8.hpp"
#include "pattern_file.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace engine {
namespace {

std::unique_ptr<detail::pattern_file> dictionaries[2];  // by script

// Text drawn each frame is laid out each frame, with the same words at the ends of its lines: their
// breaks are kept. Past a few thousand words the table starts afresh.
using breaks_of = std::optional<std::vector<std::size_t>>;
std::unordered_map<std::string, breaks_of, ts_string_hash, std::equal_to<>> known;
constexpr std::size_t known_limit = 4096;

constexpr int min_letters = 2;  // before and after every break

breaks_of look_up_breaks(std::string_view word);

bool is_latin(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}
bool is_cyrillic(char32_t c) { return c >= 0x400 && c <= 0x45F; }

char32_t lower(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// KOI8-R has the Russian alphabet (and ё) in its upper half; other letters it cannot write.
std::optional<char> koi8r(char32_t lower_cyrillic) {
    static constexpr char32_t row[32] = {0x44E, 0x430, 0x431, 0x446, 0x434, 0x435, 0x444, 0x433,
                                         0x445, 0x438, 0x439, 0x43A, 0x43B, 0x43C, 0x43D, 0x43E,
                                         0x43F, 0x44F, 0x440, 0x441, 0x442, 0x443, 0x436, 0x432,
                                         0x44C, 0x44B, 0x437, 0x448, 0x44D, 0x449, 0x447, 0x44A};
    for (int i = 0; i < 32; ++i)
        if (row[i] == lower_cyrillic) return static_cast<char>(0xC0 + i);
    if (lower_cyrillic == 0x451) return static_cast<char>(0xA3);
    return std::nullopt;
}

// The run in the dictionary's charset; nothing when it cannot be written there.
std::optional<std::string> encode(const detail::pattern_file& dict, const std::u32string& letters) {
    std::string out;
    const bool koi = dict.charset() == "KOI8-R";
    for (char32_t c : letters) {
        if (!koi) {
            utf8::append(out, lower(c));
        } else if (const std::optional<char> k = koi8r(lower(c))) {
            out += *k;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// False when no dictionary serves the run.
bool add_run_breaks(const std::u32string& run, std::size_t first_char, std::vector<std::size_t>& out) {
    const detail::pattern_file* dict = dictionaries[is_cyrillic(run[0]) ? 1 : 0].get();
    if (!dict) return false;
    const std::optional<std::string> word = encode(*dict, run);
    if (!word) return false;
    if (run.size() < 2 * min_letters) return true;
    const std::vector<bool> after = dict->breaks(*word, min_letters, min_letters);
    for (std::size_t i = min_letters - 1; i + min_letters < run.size() && i < after.size(); ++i)
        if (after[i]) out.push_back(first_char + i + 1);
    return true;
}

}  // namespace

void load_hyphenation_dictionary(script s, const std::string& path) {
    std::unique_ptr<detail::pattern_file> dict = detail::pattern_file::open(path);
    if (!dict) throw std::runtime_error("cannot read the hyphenation dictionary " + path);
    if (dict->charset() != "UTF-8" && dict->charset() != "KOI8-R")
        throw std::runtime_error("hyphenation dictionary " + path + " is in " + dict->charset() +
                                 ", not UTF-8 or KOI8-R");
    dictionaries[s == script::cyrillic ? 1 : 0] = std::move(dict);
    known.clear();
}

void unload_hyphenation_dictionaries() {
    for (auto& d : dictionaries) d.reset();
    known.clear();
}

std::optional<std::vector<std::size_t>> dictionary_breaks(std::string_view word) {
    if (!dictionaries[0] && !dictionaries[1]) return std::nullopt;
    if (auto it = known.find(word); it != known.end()) return it->second;
    if (known.size() >= known_limit) known.clear();
    return known.emplace(std::string(word), look_up_breaks(word)).first->second;
}

namespace {
breaks_of look_up_breaks(std::string_view word) {
    std::vector<std::size_t> out;
    bool served = true, letters = false;
    const auto* b = reinterpret_cast<const unsigned char*>(word.data());
    std::u32string run;
    bool cyrillic_run = false;
    std::size_t run_start = 0, k = 0;
    for (std::size_t at = 0; at <= word.size(); ++k) {
        char32_t c = 0;
        if (at < word.size()) {
            const utf8::decoded d = utf8::decode(b + at, word.size() - at);
            c = d.cp;
            at += d.len;
        } else {
            ++at;  // one step past the end closes the last run
        }
        const bool latin = is_latin(c), cyrillic = is_cyrillic(c);
        if ((latin || cyrillic) && (run.empty() || cyrillic == cyrillic_run)) {
            if (run.empty()) {
                run_start = k;
                cyrillic_run = cyrillic;
            }
            run += c;
            continue;
        }
        // A run that runs straight into letters of the other script is neither language.
        const bool mixed = latin || cyrillic;
        if (!run.empty()) {
            letters = true;
            served = served && !mixed && add_run_breaks(run, run_start, out);
        }
        run.clear();
        if (mixed) {
            // Skip the rest of this mixed stretch of letters.
            while (at < word.size()) {
                const utf8::decoded d = utf8::decode(b + at, word.size() - at);
                if (!is_latin(d.cp) && !is_cyrillic(d.cp)) break;
                at += d.len;
                ++k;
            }
        }
    }
    if (!letters || !served) return std::nullopt;
    return out;
}
}  // namespace

}  // namespace engine
