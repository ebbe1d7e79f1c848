// Sprites: composed at the scale they are drawn on screen, on a ladder of quarter octaves from s, and cached
// up to the cap (see caches.cpp).
#include "backend_state.hpp"
#include "platform/letterbox.hpp"
#include "platform/stop_signal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_set>

namespace platform::sdl {

namespace {

// The scale, of its full size, to compose a sprite at when it is drawn at `drawn` output pixels per sprite
// pixel: the smallest step of a ladder of quarter octaves from the output scale s that is not smaller
// (within half a percent). Anchored at s, a sprite drawn at scale 1, 0.5 or 0.25 is composed exactly at its
// on-screen size; an animated scale passes through few steps, each composed once and cached. Never larger
// than 4096 pixels a side.
double level_scale(double drawn, double s, int w, int h) {
    const double k = std::floor(-4 * std::log2(drawn / s) + 0.03);
    return std::min(s * std::exp2(-k / 4), 4096.0 / std::max({w, h, 1}));
}

// By the scale composed at, not by the pixel size: two scales that round to the same size still compose
// different pictures, and which one is drawn must not depend on which was asked for first.
std::uint64_t level_key(int frame, double level) {
    const float f = static_cast<float>(level);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);  // std::bit_cast, which not every standard library has yet
    return static_cast<std::uint64_t>(frame) << 32 | bits;
}

// The scale a level_key was made of.
double key_scale(std::uint64_t key) {
    const auto bits = static_cast<std::uint32_t>(key);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

void sdl_backend::define_sprite(int id, const sprite_def& def) {
    auto& m = *impl_;
    // Each file is read once here, so that a bad one stops start-up naming it; nothing is rasterised until
    // the sprite is drawn at some size.
    for (const auto& frame : def.frames)
        for (const auto& layer : frame)
            if (const auto* svg = std::get_if<svg_layer>(&layer)) {
                if (const auto known = m.svgs.find(svg->file); known != m.svgs.end())
                    known->second.shared = true;
                else
                    m.svgs[svg->file] = svg_file{svg->file, read_svg(svg->file), false};
            }
    impl::sprite_rec r;
    r.def = def;
    r.width = def.width;
    r.height = def.height;
    r.xorigin = def.xorigin;
    r.yorigin = def.yorigin;
    r.frames = static_cast<int>(def.frames.size());
    r.id = id;
    r.generation = m.next_generation++;
    if (const auto old = m.sprites.find(id); old != m.sprites.end())
        for (const auto& [key, level] : old->second.levels) m.level_bytes -= level.bytes;
    m.sprites[id] = std::move(r);
    m.forget_composite();
}

sprite_info sdl_backend::sprite(int id) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return {};
    const auto& r = it->second;
    return sprite_info{true, r.width, r.height, r.xorigin, r.yorigin, r.frames};
}

// The level to draw a sprite from. A sprite drawn at the same scale frame after frame (a card held
// enlarged) is composed at exactly that scale, so that it is blitted 1:1 rather than resampled every frame;
// one whose scale keeps changing (a card growing) takes the ladder's steps, each composed once.
double sdl_backend::impl::steady_level(sprite_rec& r, double drawn, double s) {
    constexpr int steady_after = 3;  // frames
    const double ladder = level_scale(drawn, s, r.width, r.height);
    if (std::abs(ladder / drawn - 1) < 1e-3 || r.copy) return ladder;
    // The same sprite may be drawn at a few scales in one frame (a card in the description and enlarged).
    auto* at = std::find_if(r.recent.begin(), r.recent.end(),
                            [&](const auto& d) { return std::abs(d.scale / drawn - 1) < 1e-6; });
    if (at == r.recent.end()) {
        at = std::min_element(r.recent.begin(), r.recent.end(),
                              [](const auto& a, const auto& b) { return a.seen < b.seen; });
        *at = {drawn, 0, 0};
    }
    if (at->seen != frames_shown) {
        at->frames = at->seen + 1 == frames_shown ? at->frames + 1 : 1;
        at->seen = frames_shown;
    }
    return at->frames >= steady_after ? std::min(drawn, ladder) : ladder;
}

// The level a sprite drawn at (xs, ys) is drawn from now. A picture in a render target is made once and
// made again after a loss, so what goes into it must not depend on what was drawn before: the ladder's
// level, never the steady one. With art composed in the background, the level composed that stands in
// for it (see level_to_draw): the call kept for the end of the frame then changes when the level arrives.
double sdl_backend::impl::sprite_level(sprite_rec& r, int frame, double xs, double ys) {
    if (records()) return picture_level(r, frame, xs, ys);
    const double s = view_scale();
    const double drawn = std::max(std::abs(xs), std::abs(ys)) * s;
    if (!(drawn > 0) || !std::isfinite(drawn) || r.frames <= 0) return 0;
    const double level = stack.empty() ? steady_level(r, drawn, s) : level_scale(drawn, s, r.width, r.height);
    if (r.copy) return level;
    return level_to_draw(r, ((frame % r.frames) + r.frames) % r.frames, level, drawn);
}

// A sprite kept for a picture: the ladder's level at the picture's scale, as in any render target. With
// art composed in the background it is asked of the composer now, and the picture waits for it, not a
// frame.
double sdl_backend::impl::picture_level(sprite_rec& r, int frame, double xs, double ys) {
    const double s = recording->scale;
    const double drawn = std::max(std::abs(xs), std::abs(ys)) * s;
    if (!(drawn > 0) || !std::isfinite(drawn) || r.frames <= 0) return 0;
    const double level = level_scale(drawn, s, r.width, r.height);
    if (!background || r.copy) return level;
    frame = ((frame % r.frames) + r.frames) % r.frames;
    const level_id id{r.id, level_key(frame, level), r.generation};
    const auto it = r.levels.find(id.level);
    if (it != r.levels.end() && (it->second.tex || it->second.pixels)) return level;
    if (!composing(id)) background->request(id, prepare(r, frame, level), true);
    recording->awaited.push_back(id);
    return level;
}

texture_ptr sdl_backend::impl::texture_from(const sprite_rec& r, SDL_Surface* pixels) {
    texture_ptr t(SDL_CreateTextureFromSurface(renderer, pixels));
    if (!t) throw std::runtime_error("cannot make a texture for sprite " + r.def.name + ": " + SDL_GetError());
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), r.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

// A composed level into its slot. Software: kept as the pixels the texture would hold, since most draws
// are 1:1 and those are blended by hand; the texture is made only for a draw that scales, flips or tints.
void sdl_backend::impl::fill_level(level_rec& slot, const sprite_rec& r, ready_level composed) {
    const std::size_t bytes =
        static_cast<std::size_t>(composed.pixels->w) * static_cast<std::size_t>(composed.pixels->h) * 4;
    slot.opaque = composed.opaque;
    if (soft)
        slot.pixels = std::move(composed.pixels);
    else
        slot.tex = texture_from(r, composed.pixels.get());
    slot.bytes = bytes;
    level_bytes += bytes;
}

// A level drawn scaled, flipped or tinted becomes a texture, and gives up its pixels: the ladder's steps
// of a growing card are drawn so, and keeping both would double them.
SDL_Texture* sdl_backend::impl::level_tex(level_rec& slot, const sprite_rec& r) {
    if (slot.tex) return slot.tex.get();
    // From the composed format, as when it is made at once: SDL picks the texture's format by the
    // surface's, and blends a flipped or scaled copy differently by format.
    surface_ptr composed(SDL_ConvertSurfaceFormat(slot.pixels.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!composed)
        throw std::runtime_error("cannot make a texture for sprite " + r.def.name + ": " + SDL_GetError());
    slot.tex = texture_from(r, composed.get());
    slot.pixels.reset();
    return slot.tex.get();
}

// Through a GPU renderer (on the CPU, Mesa's llvmpipe, the case that counts), a picture drawn 1:1 is
// sampled at the nearest texel, which costs two thirds of a bilinear sample, and an opaque one is copied
// without reading what lies below: each texel lands on a pixel's centre, so the pixels are those of a
// smooth, blended draw. SDL sets a scale mode in GL at once, for the draws still queued too, and binds
// the texture behind its own record of what is bound; so the queued draws go first, and a draw that
// will not be queued (wholly outside the target) is left out (false), so that this texture's is next.
bool sdl_backend::impl::sample_for_draw(SDL_Texture* t, const SDL_FRect& dst, bool one_to_one, bool smooth,
                                        bool opaque) {
    float w = static_cast<float>(canvas_pw), h = static_cast<float>(canvas_ph);
    if (!stack.empty())
        if (const auto it = targets.find(stack.back()); it != targets.end())
            w = static_cast<float>(it->second.pw), h = static_cast<float>(it->second.ph);
    if (!(dst.w > 0 && dst.h > 0 && dst.x < w && dst.y < h && dst.x + dst.w > 0 && dst.y + dst.h > 0))
        return false;
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_ScaleMode wanted = one_to_one || !smooth ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    SDL_ScaleMode now = wanted;
    if (SDL_GetTextureScaleMode(t, &now) == 0 && now == wanted) return true;
    SDL_RenderFlush(renderer);
    SDL_SetTextureScaleMode(t, wanted);
    return true;
}

compose_job sdl_backend::impl::prepare(const sprite_rec& r, int frame, double level) {
    return prepare_frame(
        r.def, frame, level, [this](int id, double s) { return sized_font(id, s); }, svgs);
}

// The frame composed at `level` times its full size, made when first asked for.
sdl_backend::impl::level_rec& sdl_backend::impl::composed_level(sprite_rec& r, int frame, double level) {
    level_rec& slot = r.levels[level_key(frame, level)];
    slot.used = frames_shown;
    if (slot.tex || slot.pixels) return slot;
    try {
        fill_level(slot, r, compose_level(prepare(r, frame, level), layers, soft));
    } catch (...) {
        r.levels.erase(level_key(frame, level));
        throw;
    }
    return slot;
}

// Inline composing (or the first frame, which waits for its art in any case), a frame's kept calls about
// to be drawn: the levels they draw from that are not composed yet are composed side by side on worker
// threads first, rather than one after the other as each call comes. The first frame of a screen needs several at
// once (at 2x the background and the logo alone are most of start-up); each is composed by the same code either
// way, so the pictures are the same.
void sdl_backend::impl::compose_missing(const std::vector<canvas_call>& calls) {
    if (background && frames_shown != 0) return;
    struct missing {
        sprite_rec* r;
        std::uint64_t key;
        compose_job job;
        ready_level done;
        std::exception_ptr failed;
    };
    std::vector<missing> jobs;
    std::unordered_set<std::uint64_t> seen;  // sprite and key, folded
    for (const canvas_call& c : calls) {
        if ((c.type != canvas_call::kind::sprite && c.type != canvas_call::kind::sprite_part) || !(c.level > 0))
            continue;
        const auto it = sprites.find(c.id);
        if (it == sprites.end() || it->second.copy || it->second.frames <= 0) continue;
        sprite_rec& r = it->second;
        const int frame = ((c.frame % r.frames) + r.frames) % r.frames;
        const std::uint64_t key = level_key(frame, c.level);
        if (const auto l = r.levels.find(key); l != r.levels.end() && (l->second.tex || l->second.pixels))
            continue;
        if (!seen.insert(key * 31 + static_cast<std::uint64_t>(c.id)).second) continue;
        jobs.push_back({&r, key, prepare(r, frame, c.level), {}, nullptr});  // typeset here: fonts are ours
    }
    if (jobs.size() < 2) return;  // composed as it is drawn, as ever
    side_by_side(jobs.size(), static_cast<std::size_t>(helper_threads()), [&](std::size_t i) {
        try {
            jobs[i].done = compose_level(jobs[i].job, layers, soft);
        } catch (...) {
            jobs[i].failed = std::current_exception();
        }
    });
    for (auto& j : jobs) {
        if (j.failed) std::rethrow_exception(j.failed);
        level_rec& slot = j.r->levels[j.key];
        slot.used = frames_shown;
        fill_level(slot, *j.r, std::move(j.done));
    }
}

// What to draw the level from now. Inline, and into render targets (whose pictures must not depend on
// timing), and before the first frame is shown (nothing on screen waits yet): the level itself, composed
// when drawn. Otherwise a missing level is asked of the composer and the nearest composed one of the same
// frame stands in, the smallest larger one first; 0 when there is none yet. A level composed ahead at
// exactly the drawn size goes before the ladder's.
double sdl_backend::impl::level_to_draw(sprite_rec& r, int frame, double level, double drawn) {
    if (!background || !stack.empty() || frames_shown == 0) return level;
    const auto composed = [&](double l) {
        const auto it = r.levels.find(level_key(frame, l));
        return it != r.levels.end() && (it->second.tex || it->second.pixels);
    };
    if (composed(level)) return level;
    if (level != drawn && composed(drawn)) return drawn;
    stood_in = true;
    const level_id id{r.id, level_key(frame, level), r.generation};
    if (background->has(id))
        background->request_again(id);
    else if (!composing(id))  // else finished, and installed within a frame or two
        background->request(id, prepare(r, frame, level), false);
    double best = 0;
    for (auto& [key, l] : r.levels) {
        if (static_cast<int>(key >> 32) != frame || !(l.tex || l.pixels)) continue;
        const double v = key_scale(key);
        if (best == 0 || (v >= level ? best < level || v < best : best < level && v > best)) best = v;
    }
    return best;
}

// A level that the composer has queued, is composing, or has finished and not yet installed.
bool sdl_backend::impl::composing(const level_id& id) const {
    return background && (background->has(id) || std::any_of(arrived.begin(), arrived.end(),
                                                             [&](const auto& a) { return a.id == id; }));
}

// At the end of a frame: drops what it no longer asked for, and installs the levels the composer has
// finished, for the next frame to draw. Installing makes each a texture (on the page's own thread in the
// browser): a frame installs those that fit in a few milliseconds, one at least, and leaves the rest to
// the frames after it, so that a burst of levels (a first screen's, the gallery's warmed ahead) never
// makes one long frame.
void sdl_backend::impl::take_composed() {
    if (!background) return;
    send_warm_requests();
    background->frame_done();
    for (auto& done : background->take_finished()) arrived.push_back(std::move(done));
    constexpr double budget_ms = 3;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    for (bool first = true; !arrived.empty(); first = false) {
        if (!first && (SDL_GetPerformanceCounter() - start) / per_ms >= budget_ms) break;
        composer::result done = std::move(arrived.front());
        arrived.pop_front();
        const auto it = sprites.find(done.id.sprite);
        if (it == sprites.end() || it->second.generation != done.id.generation) continue;
        if (!done.pixels) throw std::runtime_error(done.error);
        level_rec& slot = it->second.levels[done.id.level];
        slot.used = frames_shown;
        if (slot.tex || slot.pixels) continue;
        fill_level(slot, it->second, {std::move(done.pixels), done.opaque});
        ++levels_arrived;
    }
}

// The backdrop, as its first frame would compose it: at the ladder's level for its own size. Composed for
// the software canvas or a GPU renderer as the renderer about to start is expected to be; a guess that
// turns out wrong only leaves it to be composed when drawn.
void sdl_backend::impl::compose_backdrop_ahead(int out_w, int out_h) {
    // In the browser page the composer's worker makes it while the page's own thread goes on, and the
    // first frame waits for it: here, with no thread to spare, it would be one long task of the page's.
#ifdef TAROT_WEB_PAGE
    constexpr bool in_page = true;
#else
    constexpr bool in_page = false;
#endif
    const sprite_def& d = opts.backdrop;
    if (in_page || opts.backdrop_id < 0 || d.width != opts.canvas_w || d.height != opts.canvas_h ||
        d.frames.empty())
        return;
    svg_files files;
    for (const auto& layer : d.frames[0]) {
        const auto* svg = std::get_if<svg_layer>(&layer);
        if (!svg) return;  // text wants the fonts, which are not defined yet
        files[svg->file] = svg_file{svg->file, read_svg(svg->file), false};
    }
    const double s = fit_canvas(opts.canvas_w, opts.canvas_h, out_w, out_h).scale;
    const double level = level_scale(s, s, d.width, d.height);
    compose_job job = prepare_frame(
        d, 0, level, [](int, double) -> TTF_Font* { return nullptr; }, files);
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool for_soft = opts.headless || (driver && SDL_strcasecmp(driver, "software") == 0);
    const auto compose = [this, job = std::make_shared<const compose_job>(std::move(job)), for_soft] {
        return compose_level(*job, layers, for_soft);
    };
    backdrop.key = level_key(0, level);
    backdrop.for_soft = for_soft;
#ifdef __EMSCRIPTEN__
    backdrop.picture = std::async(std::launch::deferred, compose);  // a thread there waits for the page's turn
#else
    try {
        const stop_signals_blocked main_thread_only;
        backdrop.picture = std::async(std::launch::async, compose);
    } catch (const std::system_error&) {
        backdrop.picture = std::async(std::launch::deferred, compose);
    }
#endif
}

// Before the first frame draws: the backdrop becomes the level it would have composed, if it was composed
// for the canvas there is and the sprite is still the one it was made from.
void sdl_backend::impl::take_backdrop() {
    if (!backdrop.picture.valid()) return;
    ready_level picture = backdrop.picture.get();
    const auto it = sprites.find(opts.backdrop_id);
    if (backdrop.for_soft != soft || it == sprites.end() || it->second.def.frames != opts.backdrop.frames ||
        it->second.width != opts.backdrop.width || it->second.height != opts.backdrop.height)
        return;
    level_rec& slot = it->second.levels[backdrop.key];
    if (slot.tex || slot.pixels) return;
    slot.used = frames_shown;
    fill_level(slot, it->second, std::move(picture));
}

void sdl_backend::prepare_sprite(int id, int frame, double scale) {
    auto& m = *impl_;
    const auto it = m.sprites.find(id);
    if (!m.background || it == m.sprites.end() || it->second.copy || it->second.frames <= 0 || !(scale > 0) ||
        !std::isfinite(scale))
        return;
    auto& r = it->second;
    frame = ((frame % r.frames) + r.frames) % r.frames;
    // At the size it will be drawn, as a sprite held at one scale is; never beyond the ladder's top.
    const double level = std::min(scale * m.scale, 4096.0 / std::max({r.width, r.height, 1}));
    m.warm_queue.push_back({id, r.generation, frame, level});
}

// Typesetting a frame's text layers (prepare) happens on this thread: a screen that warms many sprites
// at once would hold the frame, or start-up, for all of them. The queue goes to the composer a few
// milliseconds a frame, in the order asked.
void sdl_backend::impl::send_warm_requests() {
    // A first frame held for its art goes first: nothing else is composed, or typeset here, before it.
    if (first_frame_waits && frames_presented == 0) return;
    constexpr double budget_ms = 3;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    while (!warm_queue.empty() && (SDL_GetPerformanceCounter() - start) / per_ms < budget_ms) {
        const warm_request w = warm_queue.front();
        warm_queue.pop_front();
        const auto it = sprites.find(w.sprite);
        if (it == sprites.end() || it->second.generation != w.generation) continue;
        const level_id lid{w.sprite, level_key(w.frame, w.level), w.generation};
        if (it->second.levels.count(lid.level) || composing(lid)) continue;
        background->request(lid, prepare(it->second, w.frame, w.level), true);
    }
}

bool sdl_backend::impl::kept_art_composed() {
    bool all = true;
    for (const canvas_call& c : pending.calls) {
        if (c.type != canvas_call::kind::sprite && c.type != canvas_call::kind::sprite_part) continue;
        const auto it = sprites.find(c.id);
        if (it == sprites.end() || it->second.copy || it->second.frames <= 0 || !(c.level > 0)) continue;
        auto& r = it->second;
        const int frame = ((c.frame % r.frames) + r.frames) % r.frames;
        const level_id id{r.id, level_key(frame, c.level), r.generation};
        if (const auto l = r.levels.find(id.level); l != r.levels.end() && (l->second.tex || l->second.pixels))
            continue;
        all = false;
        // Asked again at every look, as a frame's draws are: so it goes before the levels warmed ahead.
        if (background->has(id))
            background->request_again(id);
        else if (!composing(id))
            background->request(id, prepare(r, frame, c.level), false);
    }
    return all;
}

// Draws the part (l, t, w, h) of the sprite, in full-size pixels and inside the sprite, so that its corner
// (l, t) lands at (ax, ay) and the opposite corner at (ax + w * xs, ay + h * ys): negative scales mirror.
void sdl_backend::impl::draw_region(sprite_rec& r, int frame, double l, double t, double w, double h, double ax,
                                    double ay, double xs, double ys, colour blend, double alpha, bool whole,
                                    double level) {
    const double x2 = ax + w * xs, y2 = ay + h * ys;
    if (r.frames <= 0 || r.width <= 0 || r.height <= 0 || xs == 0 || ys == 0 || !ready(false)) return;
    if (!usable(ax) || !usable(ay) || !usable(x2) || !usable(y2)) return;
    if (!(level > 0)) return;  // nothing composed yet
    frame = ((frame % r.frames) + r.frames) % r.frames;
    const double s = view_scale();
    level_rec* lv = nullptr;
    if (r.copy) {  // a copy of a target has one size only
        if (!r.copy_tex) r.copy_tex = texture_from(r, r.copy.get());
    } else {
        lv = &composed_level(r, frame, level);
    }
    int tw = 0, th = 0;
    if (lv && lv->pixels) {
        tw = lv->pixels->w;
        th = lv->pixels->h;
    } else {
        SDL_QueryTexture(lv ? lv->tex.get() : r.copy_tex.get(), nullptr, nullptr, &tw, &th);
    }
    const double kx = double(tw) / r.width, ky = double(th) / r.height;
    const SDL_Rect src{static_cast<int>(std::lround(l * kx)), static_cast<int>(std::lround(t * ky)),
                       std::max(1, static_cast<int>(std::lround(w * kx))),
                       std::max(1, static_cast<int>(std::lround(h * ky)))};
    SDL_FRect dst{static_cast<float>(std::min(ax, x2) * s), static_cast<float>(std::min(ay, y2) * s),
                  static_cast<float>(std::abs(w * xs) * s), static_cast<float>(std::abs(h * ys) * s)};
    const bool one_to_one = whole && std::abs(dst.w - tw) <= 1 && std::abs(dst.h - th) <= 1;
    if (one_to_one) {
        // Composed at the size it is drawn: its pixels go 1:1 onto the nearest whole pixels, neither
        // stretched by the rounding of its size nor shifted by SDL's truncation of its corner. A mirrored
        // side is rounded as the reflection of the upright one, so that a picture mirrored about its origin
        // is the upright picture's pixels, mirrored, when the origin lies on a whole or half pixel.
        const auto near_edge = [](double corner, double scale, int size) {
            return scale < 0 ? static_cast<float>(std::ceil(corner - 0.5) - size)
                             : static_cast<float>(std::floor(corner + 0.5));
        };
        dst = SDL_FRect{near_edge(ax * s, xs, tw), near_edge(ay * s, ys, th), static_cast<float>(tw),
                        static_cast<float>(th)};
    }
    const int flip = (xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ys < 0 ? SDL_FLIP_VERTICAL : 0);
    const SDL_Color c = sdl_colour(blend, alpha);
    const bool plain = one_to_one && !flip && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    // An opaque picture over the whole canvas hides whatever the clear would have left.
    const bool hides_canvas = plain && stack.empty() && lv && lv->opaque && covers_canvas(dst);
    if (hides_canvas) held.clear = false;
    if (stack.empty()) draw_held();
    if (one_to_one && soft && stack.empty() && lv && lv->pixels) {
        if (hides_canvas) {  // held for a veil that may follow, see fill_rect
            held.picture = lv->pixels.get();
            held.x = static_cast<int>(dst.x), held.y = static_cast<int>(dst.y);
            return;
        }
        // SDL's software blit of a picture with alpha goes one pixel at a time, and the background and an
        // enlarged card are most of a frame; mirrored or tinted, it makes a copy of the picture first. A
        // card laid reversed is blended here too, so that its pixels are the upright card's.
        SDL_RenderFlush(renderer);  // what was drawn before lies below
        blend_sprite(soft_canvas.get(), lv->pixels.get(), static_cast<int>(dst.x), static_cast<int>(dst.y), flip,
                     c);
        return;
    }
    // Scaled, SDL's renderer stretches into a picture it makes and frees for every draw and blends that
    // one pixel at a time: the same stretch into pixels kept while frames draw scaled, blended by hand.
    if (!one_to_one && !flip && soft && stack.empty() && lv && lv->pixels && r.smooth &&
        static_cast<double>(dst.w) * dst.h <= 2.0 * canvas_pw * canvas_ph) {
        SDL_RenderFlush(renderer);  // what was drawn before lies below
        if (blend_stretched(soft_canvas.get(), lv->pixels.get(), whole ? nullptr : &src, dst, c, stretched)) {
            stretched_used = frames_shown;
            return;
        }
    }
    SDL_Texture* tex = lv ? level_tex(*lv, r) : r.copy_tex.get();
    if (!soft && !sample_for_draw(tex, dst, one_to_one, r.smooth, lv && lv->opaque && c.a == 255)) return;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(renderer, tex, whole ? nullptr : &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

// A sprite call kept with the level it is drawn from now.
bool sdl_backend::impl::keep_sprite(canvas_call::kind k, sprite_rec& r, int id, int frame,
                                    std::initializer_list<double> v, double xs, double ys, colour blend,
                                    double alpha) {
    return keep([&](canvas_call& c) {
        c.type = k;
        c.id = id, c.frame = frame;
        std::copy(v.begin(), v.end(), c.v.begin());
        c.col = blend, c.alpha = alpha;
        c.level = sprite_level(r, frame, xs, ys);
    });
}

// The level a sprite call draws from: the one kept with it when it is replayed, else the one of now.
double sdl_backend::impl::drawn_level(sprite_rec& r, int frame, double xs, double ys) {
    return replaying ? replay_level : sprite_level(r, frame, xs, ys);
}

void sdl_backend::draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                              double alpha) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return;
    auto& r = it->second;
    auto& m = *impl_;
    if (m.keep_sprite(canvas_call::kind::sprite, r, id, frame, {x, y, xscale, yscale}, xscale, yscale, blend,
                      alpha))
        return;
    m.draw_region(r, frame, 0, 0, r.width, r.height, x - r.xorigin * xscale, y - r.yorigin * yscale, xscale,
                  yscale, blend, alpha, true, m.drawn_level(r, frame, xscale, yscale));
}

void sdl_backend::draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x,
                                   double y, double xscale, double yscale, colour blend, double alpha) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return;
    auto& r = it->second;
    auto& m = *impl_;
    if (m.keep_sprite(canvas_call::kind::sprite_part, r, id, frame, {left, top, w, h, x, y, xscale, yscale},
                      xscale, yscale, blend, alpha))
        return;
    // Clip the part to the sprite, moving its corner with it; SDL would stretch a clipped source instead.
    const double l = std::max(left, 0.0), t = std::max(top, 0.0);
    const double rr = std::min(left + w, double(r.width)), b = std::min(top + h, double(r.height));
    if (rr <= l || b <= t) return;
    m.draw_region(r, frame, l, t, rr - l, b - t, x + (l - left) * xscale, y + (t - top) * yscale, xscale, yscale,
                  blend, alpha, false, m.drawn_level(r, frame, xscale, yscale));
}

}  // namespace platform::sdl
