// The rich-text engine against its floor and against Pango, on the fake backend and on the sdl backend's
// real EB Garamond metrics (headless), all in one run. Prints the figures and the ratios they are judged by.
//
//   text ......... the card-like paragraph and the markup built from it
//   references ... the floor (decode, advance table, greedy wrap) and Pango
//   benchmarks ... layout, scaling, drawing, cached pictures
//   report ....... the ratios
#include "engine/hyphenation.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/metrics.hpp"
#include "engine/render.hpp"
#include "engine/text_object.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/routines.hpp"
#include "platform/sdl_backend.hpp"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// --- text ---------------------------------------------------------------------------------------------

const std::string font_file = std::string(TAROT_SHARE_DIR) + "/fonts/EBGaramond12-Regular.otf";
// The engine's sdl font, Pango and HarfBuzz all take their size from here, so that they are
// compared at the same size.
constexpr int font_px = 30;
// Keep it a whole number: Pango's layout casts it to int, while the engine and the floor use it as
// it is.
constexpr double max_width = 700;

// About 2,300 characters of a card's description.
const std::string paragraph =
    "Колесо Фортуны — десятая карта Старших Арканов, "
    "символ перемен, судьбы и вечного движения жизни. На "
    "карте изображено огромное колесо, которое "
    "вращается в облаках; по его ободу поднимаются и "
    "опускаются фигуры, а по углам сидят четыре крылатых "
    "существа, читающие свои книги. Колесо напоминает, "
    "что ничто не стоит на месте: удача приходит и уходит, "
    "за подъёмом следует спуск, а за трудным временем "
    "снова наступает светлое. Выпавшая в раскладе, эта "
    "карта говорит о повороте, который уже начался, даже "
    "если вы пока его не замечаете. Обстоятельства "
    "складываются сами собой, и многое из того, что "
    "казалось застывшим, вдруг приходит в движение. "
    "Важно не цепляться за прежний порядок вещей и не "
    "пытаться удержать колесо руками: его ход нельзя "
    "остановить, но можно научиться двигаться вместе с "
    "ним. В работе Колесо Фортуны обещает неожиданные "
    "возможности, новые предложения и встречи, которые "
    "меняют привычный уклад. Это хорошее время, чтобы "
    "рискнуть, сменить направление или взяться за дело, "
    "которое долго откладывалось. Однако карта "
    "предупреждает и о том, что успех не бывает вечным: "
    "то, что легко пришло, может так же легко уйти, если "
    "относиться к нему беспечно. В сознании карта "
    "означает понимание законов причины и следствия, "
    "умение видеть в случайностях закономерность и "
    "принимать перемены без страха. Человек, которому "
    "выпало Колесо, начинает замечать повторяющиеся "
    "сюжеты своей жизни и постепенно понимает, какие "
    "уроки ему предстоит усвоить. В личных отношениях "
    "карта говорит о судьбоносных встречах и поворотах: "
    "старые связи могут завершиться, а новые возникнуть "
    "там, где их совсем не ждали. Если пара переживает "
    "кризис, Колесо подсказывает, что трудный период "
    "пройдёт, но только если оба готовы меняться. Для "
    "одиноких людей это знак того, что долгое ожидание "
    "подходит к концу. В перевёрнутом положении карта "
    "указывает на сопротивление переменам, невезение "
    "или затянувшийся застой. Человек может чувствовать, "
    "что всё идёт против него, хотя на самом деле он сам "
    "держится за то, что давно пора отпустить. Совет "
    "карты прост: доверьтесь ходу событий, будьте "
    "внимательны к знакам и помните, что каждый оборот "
    "колеса приближает вас к тому, что предназначено "
    "именно вам. Судьба не наказывает и не награждает, "
    "она лишь поворачивает колесо, а как встретить этот "
    "поворот, решаете вы сами.";

// The line tag goes between copies only: repeated(3) holds three paragraphs and two tags, and
// repeated(1) is the bare paragraph.
std::string repeated(int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? ts_line(20) : std::string()) + paragraph;
    return out;
}

// n user tags or n keywords in card-like text, each standing for a colour change around a word.
std::string with_user_tags(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "Колесо <g:Фортуны|> вращается в облаках, ";
    return out;
}
std::string with_keywords(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "Колесо [gold]Фортуны[/gold] вращается в облаках, ";
    return out;
}

// Sets up two ways to the same colour change, so that with_user_tags and with_keywords can be
// compared: the "<g:" tag goes through routine 900, the keywords stand directly for a colour tag.
// The number 900 must be the same in usertag_add and routine_add.
void register_engine_state() {
    ts_init();
    usertag_add("<g:", 1, ">", 900);
    ts_add_keyword("[gold]", ts_colour(4238029));
    ts_add_keyword("[/gold]", ts_colour(16777215));
    // The first argument is the text to colour; at() and std::get throw when it is missing or not
    // a string.
    platform::routine_add(900, "gold", [](const std::vector<platform::value>& a) {
        return platform::value(ts_colour(4238029) + std::get<std::string>(a.at(0)) + ts_colour(16777215));
    });
}

// --- references ---------------------------------------------------------------------------------------

// The least any layout does: decode, look each character up in the same advance table, break greedily at
// spaces, and note where each line starts.
std::size_t floor_layout(std::string_view text, engine::font_metrics& fm, double width,
                         std::vector<std::size_t>& starts) {
    // Clearing keeps the vector's capacity, so repeated calls with the same vector need not
    // allocate again. The first line starts at byte 0 whatever the text, so even an empty text
    // counts as one line.
    starts.clear();
    starts.push_back(0);
    // line is the width of the words already placed, with the spaces after them; word is the width
    // gathered since the last space, for the text from word_start on.
    double line = 0, word = 0;
    std::size_t word_start = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        // The same decoding as the layout's: ASCII and two-byte sequences inline, the rest by the decoder.
        char32_t cp;
        const unsigned char c = b[i];
        if (c < 0x80) {
            cp = c;
            ++i;
        } else if (c >= 0xC2 && c < 0xE0 && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
            // Two bytes give 5 + 6 bits: D0 9A becomes 0x10 << 6 | 0x1A = 0x41A, the letter "К".
            // The condition above keeps out C0 and C1, which can only begin overlong forms, and a
            // lead byte with nothing after it.
            cp = ((c & 0x1Fu) << 6) | (b[i + 1] & 0x3Fu);
            i += 2;
        } else {
            const engine::utf8::decoded d = engine::utf8::decode(b + i, n - i);
            cp = d.cp;
            // The loop moves on by what the decoder reports, so it counts on a length of at least
            // 1 for broken bytes too.
            i += d.len;
        }
        const double a = fm.advance(cp);
        if (cp == ' ') {
            if (line + word > width && line > 0) {
                starts.push_back(word_start);
                line = 0;
            }
            line += word + a;
            word = 0;
            // i already stands past the space, so this is the first byte of the next word.
            word_start = i;
        } else {
            word += a;
        }
    }
    // The last word has no space after it to trigger the test in the loop, so it is tested once
    // more here.
    if (line + word > width && line > 0) starts.push_back(word_start);
    return starts.size();
}

// Pango set up on the engine's own font file. The fontconfig configuration starts empty and gets
// just that file, so that a font installed on the machine cannot be chosen instead. The map,
// context and description are made once and shared by all layouts; pango() holds the one instance.
struct pango_env {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    PangoFontDescription* desc = nullptr;
    std::string family;

    pango_env() {
        FcConfig* config = FcConfigCreate();
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(font_file.c_str()));
        map = pango_ft2_font_map_new();
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        // The font map holds its own reference to the configuration, so ours can go.
        FcConfigDestroy(config);
        // At 72 dots per inch a point is one pixel.
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
        context = pango_font_map_create_context(map);
        desc = pango_font_description_from_string("EB Garamond 12");
        // Replaces the 12 points of the description with a size in pixels; Pango counts in units
        // of 1/1024, so 30 px is 30720.
        pango_font_description_set_absolute_size(desc, font_px * PANGO_SCALE);
        // Asks the font that was really loaded for its name, which main prints, so that a
        // substitute would show in the report. The name stays empty when no font loads.
        if (PangoFont* f = pango_font_map_load_font(map, context, desc)) {
            PangoFontDescription* got = pango_font_describe_with_absolute_size(f);
            char* s = pango_font_description_to_string(got);
            family = s;
            g_free(s);
            pango_font_description_free(got);
            g_object_unref(f);
        }
    }
    // A new layout each time, so that it really lays out.
    int lay_out(const std::string& text, bool markup, bool justify) const {
        PangoLayout* l = pango_layout_new(context);
        pango_layout_set_font_description(l, desc);
        // Also in Pango units: 700 px is 716800.
        pango_layout_set_width(l, static_cast<int>(max_width) * PANGO_SCALE);
        // The justified case may also break inside a word that does not fit a line; the plain one
        // breaks between words only.
        pango_layout_set_wrap(l, justify ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
        pango_layout_set_justify(l, justify);
        if (markup)
            pango_layout_set_markup(l, text.c_str(), -1);
        else
            pango_layout_set_text(l, text.c_str(), -1);
        int w = 0, h = 0;
        // Pango lays out only when a result is asked for. Without this call the benchmark would
        // time little more than setting properties.
        pango_layout_get_pixel_size(l, &w, &h);
        g_object_unref(l);
        return h;
    }
};

// The paragraph with the same colour changes as with_keywords, as Pango markup.
std::string pango_markup() {
    // Walks the bytes and ends a word at each space; a space byte never occurs inside a longer
    // UTF-8 sequence, so no letter is split. The loop runs one step past the end so that the last
    // word is written too. Words 7, 14, 21 and so on are coloured. The paragraph goes in
    // unescaped, which works as long as it holds no "<" or "&".
    std::string out, word;
    int n = 0;
    for (std::size_t i = 0; i <= paragraph.size(); ++i) {
        if (i == paragraph.size() || paragraph[i] == ' ') {
            out += (++n % 7 == 0) ? "<span foreground=\"#cdaa40\">" + word + "</span>" : word;
            if (i < paragraph.size()) out += ' ';
            word.clear();
        } else {
            word += paragraph[i];
        }
    }
    return out;
}
std::string engine_markup() {
    // The same walk as pango_markup, so the colour changes fall on the same words; a different
    // step in one must be made in the other. The colour is the same as well: 4238029 is 0x40AACD,
    // the bytes of #cdaa40 in reverse order.
    std::string out, word;
    int n = 0;
    for (std::size_t i = 0; i <= paragraph.size(); ++i) {
        if (i == paragraph.size() || paragraph[i] == ' ') {
            out += (++n % 7 == 0) ? ts_colour(4238029) + word + ts_colour(16777215) : word;
            if (i < paragraph.size()) out += ' ';
            word.clear();
        } else {
            word += paragraph[i];
        }
    }
    return out;
}

// --- benchmarks ---------------------------------------------------------------------------------------

struct backends {
    // Both backends live side by side for the whole run, and use() installs the one a benchmark
    // asks for. The sdl one gets the real font as font 0, the number that the benchmarks pass.
    platform::fake_backend fake;
    std::unique_ptr<platform::sdl::sdl_backend> sdl;
    backends() {
        platform::sdl::options o;
        o.headless = true;
        o.skip_unchanged = false;  // every frame drawn, to be timed
        sdl = std::make_unique<platform::sdl::sdl_backend>(o);
        sdl->define_font(0, {"f_norm", font_file, font_px});
        fake.add_sprite(1, 24, 24);
    }
    platform::backend& get(bool real) { return real ? static_cast<platform::backend&>(*sdl) : fake; }
};
backends& env() {
    // Made on the first call rather than at program start, and then shared by all benchmarks;
    // pango() below works the same way.
    static backends b;
    return b;
}
const pango_env& pango() {
    static pango_env p;
    return p;
}

// Installs the backend and the engine state, and measures once outside the loop so that no benchmark pays
// for filling the advance tables.
void use(bool real) {
    // The engine works through one installed backend, so the switch comes first: the registration
    // and the measuring after it then belong to the backend being timed.
    platform::set_backend(&env().get(real));
    register_engine_state();
    engine::metrics(0).width(paragraph);
}

// Times text_format alone on a markup built beforehand. ww_j turns word wrapping and justification
// on or off together.
void layout_bench(benchmark::State& state, bool real, std::string markup, bool ww_j) {
    use(real);
    // Set in both cases, not only when on: the settings are global, and with the runs interleaved
    // at random the benchmark before this one may have left them either way.
    ts_wordwrapping(ww_j);
    ts_justify(ww_j);
    usertag_enable(1);
    for (auto _ : state) benchmark::DoNotOptimize(text_format(markup, 0, max_width));
    // Counts the characters of the markup, its tags included, so a marked text has more items than
    // the words it shows.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(engine::utf8::length(markup)));
}

// The card text with word wrapping and justification, split by the default rule or at the dictionary's
// breaks, at a width.
void hyphenation_bench(benchmark::State& state, double width, bool dictionary) {
    use(true);
    // A static initialiser runs once in the process, so the dictionary is loaded by the first run
    // only, outside the timed loop.
    static const bool loaded = [] {
        engine::load_hyphenation_dictionary(engine::script::cyrillic,
                                            std::string(TAROT_SHARE_DIR) + "/hyphen/hyph_ru_RU.dic");
        return true;
    }();
    benchmark::DoNotOptimize(loaded);
    ts_wordwrapping(1);
    ts_justify(1);
    ts_hyphenation_dictionary(dictionary);
    std::size_t lines = 0;
    for (auto _ : state) {
        const formatted_text t = text_format(paragraph, 0, width);
        lines = t.line_count() - 1;
        benchmark::DoNotOptimize(t);
    }
    // The switch is global; left on, it would change the layouts of whichever benchmark runs next.
    ts_hyphenation_dictionary(0);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(engine::utf8::length(paragraph)));
    state.counters["lines"] = static_cast<double>(lines);
}

void floor_bench(benchmark::State& state, bool real) {
    use(real);
    // The metrics are looked up once, outside the loop, so that the floor pays only for the layout
    // work itself.
    engine::font_metrics& fm = engine::metrics(0);
    std::vector<std::size_t> starts;
    // Room for all the line starts in advance, so that the timed loop does not allocate.
    starts.reserve(1024);
    for (auto _ : state) benchmark::DoNotOptimize(floor_layout(paragraph, fm, max_width, starts));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(engine::utf8::length(paragraph)));
    state.counters["lines"] = static_cast<double>(starts.size());
}

void pango_bench(benchmark::State& state, std::string text, bool markup, bool justify) {
    // Taken before the loop, so that the first run does not time the building of the font map.
    const pango_env& p = pango();
    int h = 0;
    for (auto _ : state) benchmark::DoNotOptimize(h = p.lay_out(text, markup, justify));
    // The height of the finished layout, a quick check that the text really was broken into lines.
    state.counters["height"] = h;
}

// HarfBuzz shaping the paragraph with the same font file at the same size: what shaping alone costs, the
// work Pango does and the engine does not (it sums cached advances, kerning off).
void harfbuzz_bench(benchmark::State& state) {
    hb_blob_t* blob = hb_blob_create_from_file(font_file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    // 64 units to the pixel: 30 px gives a scale of 1920.
    hb_font_set_scale(font, font_px * 64, font_px * 64);
    hb_buffer_t* buf = hb_buffer_create();
    unsigned glyphs = 0;
    for (auto _ : state) {
        // The reset empties the buffer and forgets its script and direction, so the text has to be
        // added and its properties guessed again on each pass; both are part of the time.
        hb_buffer_reset(buf);
        hb_buffer_add_utf8(buf, paragraph.data(), static_cast<int>(paragraph.size()), 0, -1);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font, buf, nullptr, 0);
        benchmark::DoNotOptimize(glyphs = hb_buffer_get_length(buf));
    }
    state.counters["glyphs"] = glyphs;
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// Calls drawn into frames of 32 calls each on the sdl backend, so that the frame's own cost (clearing and
// finishing the canvas) is spread thin; "empty" measures just that share, and is taken off the others.
void frame_bench(benchmark::State& state, bool real, const std::function<void()>& call) {
    use(real);
    platform::backend& g = env().get(real);
    // From here on a frame is always open: the loop closes one only to open the next, and the
    // end_frame after the loop closes the last.
    g.begin_frame();
    // One call before the timing starts, which lays out or creates the texts that the draw
    // benchmarks keep in laid and cached.
    call();
    int n = 0;
    for (auto _ : state) {
        call();
        // After calls 32, 64 and so on the frame is finished and a new one begun, so each call
        // carries 1/32 of a frame's cost. The fake backend stays in one frame for the whole run.
        if (real && ++n % 32 == 0) {
            g.end_frame();
            g.begin_frame();
        }
        // The fake backend records its calls; without clearing, the record would grow with every
        // iteration.
        if (!real) env().fake.clear_calls();
    }
    g.end_frame();
}

// Made on first use inside the benchmarks; released before the backends go.
formatted_text laid[2];
// Here and in laid, index 0 is for the fake backend and 1 for sdl, so that a text made on one is
// not drawn on the other.
text_object cached[2];

// Each benchmark runs 5 times; the ratios use the fastest of the 5, since a busy machine only ever adds time.
benchmark::internal::Benchmark* repeat(benchmark::internal::Benchmark* b) {
    // Only the aggregates are reported, and the reporter picks this one by its name "min", so the
    // name must be the same in both places.
    return b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// The names given here are the keys by which main looks up the times, for example
// "sdl/scale/paragraph_x10"; a renamed benchmark must be renamed there too.
void register_all() {
    // The texts are built before anything is timed, and each registration keeps its own copy, so
    // they may go out of scope here.
    const std::string marked = engine_markup();
    for (bool real : {false, true}) {
        const std::string b = real ? "sdl/" : "fake/";
        repeat(benchmark::RegisterBenchmark((b + "floor").c_str(), floor_bench, real));
        repeat(
            benchmark::RegisterBenchmark((b + "text_format/plain").c_str(), layout_bench, real, paragraph, false));
        repeat(
            benchmark::RegisterBenchmark((b + "text_format/ww_j").c_str(), layout_bench, real, paragraph, true));
        repeat(
            benchmark::RegisterBenchmark((b + "text_format/markup").c_str(), layout_bench, real, marked, false));
        // Steps of ten, so that the time of one size over the one before shows how the cost grows.
        for (int times : {1, 10, 100})
            repeat(benchmark::RegisterBenchmark((b + "scale/paragraph_x" + std::to_string(times)).c_str(),
                                                layout_bench, real, repeated(times), false));
        for (int n : {100, 1000}) {
            repeat(benchmark::RegisterBenchmark((b + "scale/user_tags_" + std::to_string(n)).c_str(), layout_bench,
                                                real, with_user_tags(n), false));
            repeat(benchmark::RegisterBenchmark((b + "scale/keywords_" + std::to_string(n)).c_str(), layout_bench,
                                                real, with_keywords(n), false));
        }
    }
    // Only on the sdl backend, whose real letter widths decide where the lines end. The narrower
    // width gives more line ends and so more words to split.
    for (int width : {300, 500})
        for (bool dictionary : {false, true})
            repeat(benchmark::RegisterBenchmark(
                ("sdl/hyphenation/" + std::string(dictionary ? "dictionary_" : "rule_") + std::to_string(width))
                    .c_str(),
                hyphenation_bench, width, dictionary));
    // The two flags are markup, then justify.
    repeat(benchmark::RegisterBenchmark("pango/plain", pango_bench, paragraph, false, false));
    repeat(benchmark::RegisterBenchmark("pango/markup", pango_bench, pango_markup(), true, false));
    repeat(benchmark::RegisterBenchmark("pango/justify", pango_bench, paragraph, false, true));
    repeat(benchmark::RegisterBenchmark("harfbuzz/shape", harfbuzz_bench));

    // The three ways to show a text, and a one-line menu label.
    for (bool real : {false, true}) {
        const std::string b = real ? "sdl/" : "fake/";
        const int k = real ? 1 : 0;
        // An empty call, so that what remains is the loop and the share of the frame; main takes
        // this time off the other draw times.
        repeat(benchmark::RegisterBenchmark((b + "draw/empty").c_str(), frame_bench, real, [] {}));
        repeat(benchmark::RegisterBenchmark((b + "draw/draw_text_special").c_str(), frame_bench, real,
                                            [] { draw_text_special(10, 10, paragraph, 0, 0, 0, max_width); }));
        repeat(benchmark::RegisterBenchmark((b + "draw/text_format_draw").c_str(), frame_bench, real, [k] {
            // Laid out by the untimed call in frame_bench and kept for the later repetitions, so
            // the loop times the drawing alone.
            if (!laid[k].lines) laid[k] = text_format(paragraph, 0, max_width);
            text_format_draw(10, 10, laid[k], 0, 0, 0);
        }));
        repeat(benchmark::RegisterBenchmark((b + "draw/text_render").c_str(), frame_bench, real, [k] {
            // An empty markup means not created yet; as with laid, the untimed call creates it.
            if (cached[k].markup.empty()) cached[k] = text_create(paragraph, 0, max_width);
            text_render(cached[k], 10, 10, 0, 0);
        }));
        repeat(benchmark::RegisterBenchmark((b + "draw/menu_label").c_str(), frame_bench, real, [] {
            // The label's markup is put together on every call, so that small cost is part of the
            // time.
            draw_text_special(360, 400, ts_colour(4238029) + "Расклад на три карты", 1, 1, 0);
        }));
    }
}

// --- report -------------------------------------------------------------------------------------------

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // Colours only when standard output is a terminal, so that a report sent to a file stays
    // plain.
    ratio_reporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> us;  // real time per call, microseconds: the fastest repetition
    void ReportRuns(const std::vector<Run>& runs) override {
        // Stored under function_name, the name as registered, without suffixes such as the number
        // of repetitions, which the lookups in main do not have.
        for (const auto& r : runs) {
            // The time comes in the run's own unit and the multiplier is units per second: 250000
            // ns / 1e9 is 0.00025 s, stored below as 250 us.
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // The minimum always takes its place in the map; a single run is stored only while the
            // name has no entry, so it cannot replace a minimum.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                us[r.run_name.function_name] = seconds * 1e6;
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !us.count(r.run_name.function_name))
                us[r.run_name.function_name] = seconds * 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0 for a benchmark that did not run, as when a filter left it out, and adds no entry to
    // the map.
    double get(const std::string& name) const {
        auto it = us.find(name);
        return it == us.end() ? 0 : it->second;
    }
};

constexpr double scaling_bound = 20;

// Prints one line and returns the verdict; it is for the caller to count it or not. 2.4x passes a
// bound of at most 3, and 35x one of at least 30. Two missing times give 0 / 0, which is not above
// 0 and so fails in both directions.
bool judge(const char* what, double ratio, double bound, bool at_most) {
    const bool ok = ratio > 0 && (at_most ? ratio <= bound : ratio >= bound);
    std::printf("  %-58s %8.2fx  (%s %gx)%s\n", what, ratio, at_most ? "at most" : "at least", bound,
                ok ? "" : "  FAILS");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions interleaved at random, so that a slow spell of the machine does not land on one size only.
    std::vector<char*> args(argv, argv + argc);
    // Kept in a string of its own because the library takes writable char pointers, and the text
    // must outlive the parsing.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Right after the program's name and before the user's arguments, so that the same option
    // given on the command line is read later and wins.
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    register_all();
    ratio_reporter r;
    benchmark::RunSpecifiedBenchmarks(&r);

    std::printf("\nParagraph: %zu characters, %zu bytes; Pango font: %s\n", engine::utf8::length(paragraph),
                paragraph.size(), pango().family.c_str());
    bool ok = true;
    for (const char* b : {"fake/", "sdl/"}) {
        const std::string p = b;
        // Looks a time up under the current backend's prefix: t("floor") is "fake/floor" on the
        // first pass and "sdl/floor" on the second.
        auto t = [&](const std::string& n) { return r.get(p + n); };
        std::printf("\n%s backend (times per call, us):\n", b);
        std::printf("  floor %.1f, text_format plain %.1f, ww+j %.1f, with colour tags %.1f\n", t("floor"),
                    t("text_format/plain"), t("text_format/ww_j"), t("text_format/markup"));
        // Both times come from the same run on the same machine, so the ratio holds on slow and
        // fast machines alike. The &= keeps an earlier failure while the rest is still printed.
        ok &= judge("text_format plain / floor", t("text_format/plain") / t("floor"), 3, true);
        // Ten times the text: linear is 10x, a quadratic step 100x; the bound sits well clear of the noise
        // of a loaded machine (12.5x seen) and well below any quadratic growth.
        ok &= judge("paragraph x10 / x1", t("scale/paragraph_x10") / t("scale/paragraph_x1"), scaling_bound, true);
        ok &= judge("paragraph x100 / x10", t("scale/paragraph_x100") / t("scale/paragraph_x10"), scaling_bound,
                    true);
        ok &= judge("1000 user tags / 100", t("scale/user_tags_1000") / t("scale/user_tags_100"), scaling_bound,
                    true);
        ok &=
            judge("1000 keywords / 100", t("scale/keywords_1000") / t("scale/keywords_100"), scaling_bound, true);
        // The loop and the frame's share are in every draw time: with 5 us for the empty call, a
        // measured 90 counts as 85.
        const double empty = t("draw/empty");
        const double special = t("draw/draw_text_special") - empty, drawn = t("draw/text_format_draw") - empty;
        const double picture = t("draw/text_render") - empty, label = t("draw/menu_label") - empty;
        std::printf(
            "  per call: draw_text_special %.1f, text_format_draw %.1f, text_render %.2f, menu label %.1f%s\n",
            special, drawn, picture, label, p == "sdl/" ? " (frames of 32 calls, less the empty share)" : "");
        std::printf(
            "  three ways: draw_text_special / text_format_draw %.2fx, text_format_draw / text_render %.1fx\n",
            special / drawn, drawn / picture);
        // Not a bound: which way is fastest also depends on what the renderer pays per pixel of a picture.
        std::printf("  order slowest to fastest: %s\n", special > drawn && drawn > picture
                                                            ? "draw_text_special, text_format_draw, text_render"
                                                            : "NOT as expected (see the per-call figures)");
    }
    std::printf("\nHyphenation of the card text, word wrapping and justification on (sdl, us per layout):\n");
    // The same widths as in register_all; another width needs adding in both places.
    for (int width : {300, 500}) {
        const double rule = r.get("sdl/hyphenation/rule_" + std::to_string(width));
        const double dictionary = r.get("sdl/hyphenation/dictionary_" + std::to_string(width));
        // Not a bound: the dictionary's cost follows how many words reach a line's end.
        std::printf("  %d px: default rule %.1f, dictionary %.1f, dictionary / rule %.2fx\n", width, rule,
                    dictionary, rule > 0 ? dictionary / rule : 0.0);
    }
    const double sdl_plain = r.get("sdl/text_format/plain");
    std::printf("\nPango (us): plain %.1f, markup %.1f, justify %.1f; HarfBuzz shaping alone %.1f\n",
                r.get("pango/plain"), r.get("pango/markup"), r.get("pango/justify"), r.get("harfbuzz/shape"));
    std::printf(
        "  Pango shapes the text (kerning, ligatures) and the engine does not: it sums cached advances.\n"
        "  So these ratios are not the same work; the HarfBuzz row is the cost of the shaping alone.\n");
    // The engine must be at least 30 times as fast as Pango on the plain text: 3000 us against 100
    // just passes.
    ok &= judge("Pango plain / text_format plain (sdl)", r.get("pango/plain") / sdl_plain, 30, false);
    // This ratio and the justified one are printed with their verdict but not added to ok, so they
    // do not change the exit code.
    judge("Pango markup / text_format with colour tags (sdl)",
          r.get("pango/markup") / r.get("sdl/text_format/markup"), 30, false);
    judge("Pango justify / text_format ww+j (sdl)", r.get("pango/justify") / r.get("sdl/text_format/ww_j"), 30,
          false);
    std::printf("  %-58s %8.2fx  (not a bound)\n", "HarfBuzz shaping alone / text_format plain (sdl)",
                r.get("harfbuzz/shape") / sdl_plain);
    // laid and cached are globals that outlast the backends inside env(), so they are emptied here
    // while both still exist. Each is released with the backend it was made on installed.
    for (int k : {0, 1}) {
        platform::set_backend(&env().get(k == 1));
        text_format_destroy(laid[k]);
        text_destroy(cached[k]);
    }
    benchmark::Shutdown();
    std::printf("\n%s\n", ok ? "all bounds hold" : "SOME BOUNDS FAIL");
    // The exit code lets a script tell whether the bounds held without reading the report.
    return ok ? 0 : 1;
}
