// Text through the sdl backend, headless: a 60-line Russian paragraph drawn from the glyph atlas, against
// the same lines as a careful SDL_ttf user draws them: each line rendered once into a texture, the
// textures copied every frame. Both draw into the same canvas and finish the same frames; the ratio of
// their times per frame is printed at the end. The atlas does more: it lays no line out in advance, so any
// text, laid out anew every frame, costs the same.
#include "platform/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string font_file = std::string(TAROT_SHARE_DIR) + "/fonts/EBGaramond12-Regular.otf";
constexpr int font_px = 30;
constexpr platform::colour gold = 4238029;

const std::vector<std::string> paragraph = {
    "Вечером в старом доме у реки зажгли свечи, и хозяйка",
    "достала из шкатулки колоду, завёрнутую в тёмный шёлк.",
    "Карты были тяжёлые, с потёртыми краями и золотым",
    "обрезом, который поблёскивал при каждом движении рук.",
    "Она перемешала их медленно, не торопясь, как будто",
    "давала каждой карте время вспомнить своё место.",
    "Гостья сидела напротив и смотрела на огонь в камине,",
    "стараясь не думать о вопросе, с которым пришла сюда.",
    "Первая карта легла рубашкой вверх, и хозяйка кивнула:",
    "прошлое всегда открывается последним, сказала она.",
    "Вторая карта показала Колесо Фортуны, повёрнутое",
    "так, что всадник на нём казался одновременно падающим",
    "и взлетающим, и гостья невольно улыбнулась этому.",
    "Перемены уже идут, и вы их чувствуете, хотя пока не",
    "можете назвать, продолжила хозяйка, глядя на пламя.",
    "Третьей выпала Звезда: девушка у воды, льющая её из",
    "двух кувшинов, одного на землю, другого в озеро.",
    "Это надежда, но не та, что ждёт чуда, а та, что",
    "терпеливо поливает сад, не спрашивая о времени жатвы.",
    "За окном шумел ветер, и ветки яблони стучали в стекло,",
    "словно кто-то снаружи тоже хотел узнать свою судьбу.",
    "Хозяйка перевернула первую карту, и это оказалась",
    "Башня, охваченная огнём, с падающими вниз людьми.",
    "Гостья вздрогнула, но хозяйка покачала головой:",
    "не бойтесь, это было, и вы это уже пережили давно.",
    "Всё, что рушится, освобождает место для нового дома,",
    "и фундамент у вас теперь крепче, чем был когда-то.",
    "Она говорила тихо, и голос её сливался с треском",
    "поленьев, так что слова казались частью самой ночи.",
    "Гостья вспомнила переезд, пустую квартиру, коробки",
    "с книгами, которые она так и не решилась открыть.",
    "Четвёртая карта была Луной: две собаки, дорога",
    "между башнями и рак, выползающий из тёмной воды.",
    "Здесь нужна осторожность, сказала хозяйка, не всё",
    "то, что видится в сумерках, существует на самом деле.",
    "Прислушивайтесь к себе, а не к чужим предсказаниям,",
    "добавила она и сама засмеялась над своими словами.",
    "Пятая карта легла поперёк всех остальных, и это был",
    "Отшельник с фонарём, стоящий на вершине горы.",
    "Иногда ответ приходит только в тишине, когда рядом",
    "никого нет и некому рассказать о своих сомнениях.",
    "Гостья долго смотрела на старика с фонарём и думала",
    "о том, как давно не оставалась наедине с собой.",
    "Последней хозяйка открыла карту будущего, и на ней",
    "сияло Солнце над ребёнком верхом на белом коне.",
    "Радость, сказала она, простая и ясная, как утро",
    "после долгой грозы, когда всё вокруг умыто дождём.",
    "Но Солнце не обещает лёгкой дороги, оно лишь",
    "показывает, что в конце пути будет тепло и светло.",
    "Свечи почти догорели, и тени на стенах стали длинными,",
    "а часы в прихожей пробили одиннадцать раз подряд.",
    "Гостья поблагодарила хозяйку и спросила, сколько",
    "она должна, но та только махнула рукой в ответ.",
    "Приходите весной, когда зацветут яблони, сказала",
    "она, и мы посмотрим, что изменилось за это время.",
    "На улице было холодно и пахло мокрой листвой, а над",
    "рекой висел туман, мягкий и белый, как молоко.",
    "Гостья шла домой пешком и впервые за много месяцев",
    "не торопилась, разглядывая освещённые окна домов.",
    "Ей казалось, что кто-то невидимый идёт с ней рядом.",
};

// The backend and a plain SDL_ttf font on its renderer, made once for every benchmark of the run.
struct bench_env {
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* ttf = nullptr;
    struct line_texture {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    std::vector<line_texture> lines;  // the SDL_ttf user's: one texture per line, made once

    bench_env() {
        platform::sdl::options o;
        o.headless = true;
        o.skip_unchanged = false;  // every frame drawn, to be timed
        gfx = std::make_unique<platform::sdl::sdl_backend>(o);
        gfx->define_font(0, {"f_norm", font_file, font_px});
        renderer = gfx->sdl_renderer();
        ttf = TTF_OpenFont(font_file.c_str(), font_px);
        if (!ttf) throw std::runtime_error("cannot open font " + font_file + ": " + TTF_GetError());
        TTF_SetFontKerning(ttf, 0);  // as the backend does
        const SDL_Color c{205, 170, 64, 255};
        for (const auto& l : paragraph) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(ttf, l.c_str(), c);
            if (!s) throw std::runtime_error(std::string("cannot render a line: ") + TTF_GetError());
            lines.push_back({SDL_CreateTextureFromSurface(renderer, s), s->w, s->h});
            SDL_FreeSurface(s);
        }
    }
    ~bench_env() {
        for (auto& l : lines) SDL_DestroyTexture(l.tex);
        TTF_CloseFont(ttf);
    }
};

bench_env& env() {
    static bench_env e;
    return e;
}

// Lines a little closer than the line height, so that all 60 stay on the canvas.
float line_y(std::size_t i) { return 10.0f + static_cast<float>(i) * 1240.0f / 60.0f; }

std::int64_t characters() {
    std::int64_t n = 0;
    for (const auto& l : paragraph)
        for (const unsigned char c : l) n += (c & 0xC0) != 0x80;
    return n;
}

void draw_atlas(bench_env& e) {
    platform::text_style st;
    st.col = gold;
    for (std::size_t i = 0; i < paragraph.size(); ++i) e.gfx->draw_text(20, line_y(i), paragraph[i], st);
}

void draw_ttf_textures(bench_env& e) {
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
        const auto& l = e.lines[i];
        const SDL_Rect dst{20, static_cast<int>(line_y(i) + 0.5f), l.w, l.h};
        SDL_RenderCopy(e.renderer, l.tex, nullptr, &dst);
    }
}

template <void (*draw)(bench_env&)>
void run(benchmark::State& state) {
    bench_env& e = env();
    // One frame first, so that neither side pays for filling its glyph cache inside the loop.
    e.gfx->begin_frame();
    draw(e);
    e.gfx->end_frame();
    for (auto _ : state) {
        e.gfx->begin_frame();
        draw(e);
        e.gfx->end_frame();
    }
    state.SetItemsProcessed(state.iterations() * characters());
    state.counters["lines"] = static_cast<double>(paragraph.size());
}

void draw_nothing(bench_env&) {}

void BM_atlas(benchmark::State& state) { run<draw_atlas>(state); }
void BM_ttf_textures(benchmark::State& state) { run<draw_ttf_textures>(state); }
// The frame alone, clearing and finishing the canvas: the part of both figures that is not text.
void BM_frame_only(benchmark::State& state) { run<draw_nothing>(state); }
// Five runs each and their median: a shared machine makes single runs swing by half.
BENCHMARK(BM_atlas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ttf_textures)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_frame_only)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the usual table, keeping each benchmark's median real time per iteration (microseconds) for
// the ratio; a plain run stands in when there are no repetitions.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> per_iteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                per_iteration[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && !per_iteration.count(name))
                per_iteration[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

constexpr double atlas_bound = 4;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto atlas = reporter.per_iteration.find("BM_atlas");
    const auto textures = reporter.per_iteration.find("BM_ttf_textures");
    if (atlas != reporter.per_iteration.end() && textures != reporter.per_iteration.end() &&
        textures->second > 0) {
        const double ratio = atlas->second / textures->second;
        // Copying finished lines is the least any text drawing does; the atlas stays near it, and a bound
        // far above this machine's noise keeps it there.
        std::printf(
            "\natlas: %.1f us per frame, a texture per line made once: %.1f us per frame, "
            "atlas / textures %.2fx (needs <= %gx)\n",
            atlas->second, textures->second, ratio, atlas_bound);
        if (ratio > atlas_bound) {
            std::printf("the atlas path is more than %gx slower than copying finished lines\n", atlas_bound);
            benchmark::Shutdown();
            return 1;
        }
    }
    benchmark::Shutdown();
    return 0;
}
