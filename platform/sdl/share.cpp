// Pictures for the user. What the picture shows is kept as drawing calls when it is asked for; the art it
// needs at its scale is asked of the composer; once that is composed, the calls are drawn into a render
// target of the picture's scale and read back, a few milliseconds at the end of each frame; then the PNG
// is encoded and kept (or handed to the browser's share sheet) on a thread of its own. So no frame waits
// for the picture. With art composed in line (headless runs) it is all done at once, so that a script
// plays the same every time; headless runs write only into the data folder: random play taps everything,
// and must never fill the user's pictures folder.
#include "backend_state.hpp"
#include "platform/file_write.hpp"
#include "platform/shown_text.hpp"
#include "platform/storage.hpp"

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::sdl {
namespace {

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool threads = true;
#else
constexpr bool threads = false;
#endif

using done_fn = std::function<void(const share_outcome&)>;

// What the worker threads hand back to the frame's thread.
struct finished {
    share_outcome outcome;
    done_fn done;
    std::string png, name;  // for the browser, which shares from the frame's thread
};

struct share_threads {
    std::mutex mutex;
    std::vector<finished> ready;
    std::vector<std::thread> workers;
    ~share_threads() { join(); }
    // Waits for every picture under way. The workers are taken out first: each takes the lock to hand its
    // picture over.
    void join() {
        std::vector<std::thread> now;
        {
            const std::lock_guard lock(mutex);
            now.swap(workers);
        }
        for (auto& t : now) t.join();
    }
};
share_threads& shares() {
    static share_threads s;
    return s;
}

// A file name of ours, whatever the title it is made from holds: no folder, nothing hidden.
std::string safe_name(const std::string& name) {
    std::string out;
    for (const char c : name) out += c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ? '_' : c;
    if (out.empty() || out[0] == '.') out.insert(0, "_");
    return out;
}

// Kept under its name, or where that is taken (two shares within one minute) under the first free one of
// "NAME (2).png", "NAME (3).png", ...: a picture kept before is never written over.
share_outcome keep_png(const std::string& folder, const std::string& name, const std::string& png) {
    constexpr int most_of_one_name = 999;
    const std::size_t dot = name.rfind('.');
    const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
    try {
        for (int n = 1; n <= most_of_one_name; ++n) {
            const std::string path =
                folder + "/" + (n == 1 ? name : stem + " (" + std::to_string(n) + ")" + extension);
            if (write_new_file(path, png)) return {false, path, ""};
        }
    } catch (const std::runtime_error& e) {
        return {false, "", e.what()};
    }
    return {false, "",
            "cannot write " + shown_path(folder + "/" + name) + ": " + std::to_string(most_of_one_name) +
                " pictures of that name are there already"};
}

}  // namespace

void run_finished_shares() {
    std::vector<finished> now;
    {
        const std::lock_guard lock(shares().mutex);
        now.swap(shares().ready);
    }
    for (finished& f : now) {
#ifdef TAROT_WEB_PAGE
        if (f.outcome.error.empty()) {
            page::share_png(f.png, f.name, std::move(f.done));
            continue;
        }
#endif
        f.done(f.outcome);
    }
}

namespace {

constexpr int band_rows = 64;  // read back at a time: a few milliseconds at the largest pictures

using clock_type = std::chrono::steady_clock;

// The PNG encoded and kept (or, in the browser, handed over at the start of a frame) on a thread of its
// own where there is one and art is composed in the background; in line otherwise.
void encode_and_keep(std::vector<Uint32> argb, int w, int h, const std::string& name, const std::string& folder,
                     bool in_line, done_fn done) {
#ifdef TAROT_WEB_PAGE
    // Without a thread the encoder would hold a frame for a long while: the page's own encoder makes
    // the PNG instead. In line the picture is made as natively, at once.
    if (!threads && !in_line) return page::share_pixels(argb.data(), w, h, safe_name(name), std::move(done));
#endif
    auto work = [argb = std::move(argb), w, h, name = safe_name(name), folder, done = std::move(done)]() mutable {
        finished f;
        f.done = std::move(done);
        f.name = name;
        try {
            f.png = encode_png(argb.data(), w, h);
            if (!folder.empty()) f.outcome = keep_png(folder, name, f.png);
        } catch (const std::runtime_error& e) {
            f.outcome.error = e.what();
        }
        const std::lock_guard lock(shares().mutex);
        shares().ready.push_back(std::move(f));
    };
    if (!threads || in_line) {
        work();
        return;
    }
    const std::lock_guard lock(shares().mutex);
    shares().workers.emplace_back(std::move(work));
}

}  // namespace

void sdl_backend::share_picture(int w, int h, double scale, const std::function<void()>& draw,
                                const std::string& name, done_fn done) {
    auto& m = *impl_;
    picture_job job;
#ifndef TAROT_WEB_PAGE  // the page shares it
    job.folder = m.opts.headless ? storage().folder : platform::pictures_folder();
    if (job.folder.empty()) return done({false, "", "no data folder to keep it in (--data DIR)"});
#endif
    job.w = w, job.h = h, job.scale = scale;
    job.name = name;
    job.done = std::move(done);
    {
        m.recording = &job;
        m.recording_depth = m.stack.size();
        struct stop {
            picture_job*& recording;
            ~stop() { recording = nullptr; }  // also when the drawing throws
        } guard{m.recording};
        draw();
    }
    m.pictures.push_back(std::move(job));
    // Composed in line, a script plays the same however fast the machine: the picture is made at once.
    if (!m.background) advance_pictures(std::numeric_limits<double>::infinity());
}

void sdl_backend::advance_pictures(double budget_ms) {
    auto& m = *impl_;
    if (m.pictures.empty()) return;
    picture_job& job = m.pictures.front();
    for (const level_id& id : job.awaited)
        if (m.composing(id)) return;
    const auto start = clock_type::now();
    const auto time_left = [&] {
        return std::chrono::duration<double, std::milli>(clock_type::now() - start).count() < budget_ms;
    };
    const auto fail = [&](const std::string& why) {
        if (job.target >= 0) target_free(job.target);
        const done_fn done = std::move(job.done);
        m.pictures.pop_front();
        done({false, "", why});
    };
    // A target at the picture's scale: whatever is drawn into it is drawn at that scale, glyphs and art.
    // One lost (a device reset, a new output size) is made again, and drawn from the start.
    if (job.target < 0 || !m.targets.count(job.target)) {
        const double screen_scale = m.scale;
        m.scale = job.scale;
        job.target = target_create(job.w, job.h);
        m.scale = screen_scale;
        job.drawn = 0;
        job.rows = 0;
        if (job.target < 0) return fail("the picture could not be drawn");
    }
    if (!target_push(job.target)) return fail("the picture could not be drawn");
    {
        m.replaying = true;
        struct done {
            bool& flag;
            ~done() { flag = false; }
        } guard{m.replaying};
        while (job.drawn < job.calls.calls.size() && time_left())
            replay_call(job.calls.calls[job.drawn++], job.calls.text);
    }
    const auto& t = m.targets.at(job.target);
    if (job.drawn == job.calls.calls.size()) {
        job.argb.resize(static_cast<std::size_t>(t.pw) * static_cast<std::size_t>(t.ph));
        m.bind();
        while (job.rows < t.ph && time_left()) {
            const SDL_Rect band{0, job.rows, t.pw, std::min(band_rows, t.ph - job.rows)};
            if (SDL_RenderReadPixels(m.renderer, &band, SDL_PIXELFORMAT_ARGB8888,
                                     job.argb.data() + static_cast<std::size_t>(job.rows) * t.pw, t.pw * 4) != 0) {
                target_pop();
                return fail("the picture could not be drawn");
            }
            job.rows += band.h;
        }
    }
    const int pw = t.pw, ph = t.ph;
    target_pop();
    if (job.rows < ph) return;
    target_free(job.target);
    picture_job ready = std::move(job);
    m.pictures.pop_front();
    encode_and_keep(std::move(ready.argb), pw, ph, ready.name, ready.folder, !m.background, std::move(ready.done));
}

void sdl_backend::finish_pictures() noexcept {
    auto& m = *impl_;
    if (!m.pictures.empty()) {
        m.background.reset();  // its job under way finishes first; the art still missing is composed in line
        try {
            while (!m.pictures.empty()) advance_pictures(std::numeric_limits<double>::infinity());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarot: a picture could not be made: %s\n", e.what());
        }
    }
    // A picture already handed to its encoder is on disk once the backend is gone, not only at exit.
    shares().join();
}

}  // namespace platform::sdl
