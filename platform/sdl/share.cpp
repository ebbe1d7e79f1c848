// Pictures for the user: drawn into a render target of their own scale, then encoded and kept (or handed
// to the browser's share sheet) on a thread of their own, so that no frame waits for the PNG encoder or
// the disk. Headless runs do it all in line, so that a script plays the same every time, and write only
// into the data folder: random play taps everything, and must never fill the user's pictures folder.
#include "backend_state.hpp"
#include "platform/file_write.hpp"
#include "platform/shown_text.hpp"
#include "platform/storage.hpp"

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif

#include <cstdlib>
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
    ~share_threads() {
        for (auto& t : workers) t.join();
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

share_outcome keep_png(const std::string& folder, const std::string& name, const std::string& png) {
    const std::string path = folder + "/" + name;
    try {
        write_file(path, png);
    } catch (const std::runtime_error& e) {
        return {false, "", e.what()};
    }
    return {false, path, ""};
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

picture sdl_backend::draw_picture(int w, int h, double scale, const std::function<void()>& draw) {
    auto& m = *impl_;
    // A target at the picture's scale: whatever is drawn into it is drawn at that scale, glyphs and art.
    const double screen_scale = m.scale;
    m.scale = scale;
    const int id = target_create(w, h);
    m.scale = screen_scale;
    if (id < 0 || !target_push(id)) return {};
    draw();
    picture p;
    const auto& t = m.targets.at(id);
    p.w = t.pw;
    p.h = t.ph;
    p.argb.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    m.bind();
    const bool read =
        SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, p.argb.data(), p.w * 4) == 0;
    target_pop();
    target_free(id);
    return read ? p : picture{};
}

void sdl_backend::share_picture(picture p, const std::string& name, done_fn done) {
    if (p.argb.empty()) return done({false, "", "the picture could not be drawn"});
    const bool headless = impl_->opts.headless;
#ifdef TAROT_WEB_PAGE
    const std::string folder;  // the page shares it
#else
    const std::string folder = headless ? storage().folder : platform::pictures_folder();
    if (folder.empty()) return done({false, "", "no data folder to keep it in (--data DIR)"});
#endif
    auto work = [p = std::move(p), name = safe_name(name), folder, done = std::move(done)]() mutable {
        finished f;
        f.done = std::move(done);
        f.name = name;
        try {
            f.png = encode_png(p.argb.data(), p.w, p.h);
            if (!folder.empty()) f.outcome = keep_png(folder, name, f.png);
        } catch (const std::runtime_error& e) {
            f.outcome.error = e.what();
        }
        const std::lock_guard lock(shares().mutex);
        shares().ready.push_back(std::move(f));
    };
    if (!threads || headless) {
        work();
        return;
    }
    const std::lock_guard lock(shares().mutex);
    shares().workers.emplace_back(std::move(work));
}

}  // namespace platform::sdl
