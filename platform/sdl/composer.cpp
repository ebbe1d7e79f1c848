// The composer's queue and its worker. Jobs carry everything they need (the SVG texts, the text already
// typeset), so the worker touches nothing of the backend's.
#include "composer.hpp"

#include "platform/stop_signal.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform::sdl::detail {

composer::composer(layer_cache& cache, bool for_software_canvas)
    : cache_(cache), for_software_canvas_(for_software_canvas) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    try {
        const stop_signals_blocked main_thread_only;  // a stop signal must wake the main thread's wait
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // no threads here: jobs run at the end of frames
    }
#endif
}

composer::~composer() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool composer::has(const level_id& id) const {
    const std::lock_guard lock(mutex_);
    return std::find(running_.begin(), running_.end(), id) != running_.end() ||
           std::any_of(queue_.begin(), queue_.end(), [&](const job_rec& j) { return j.id == id; });
}

void composer::request(const level_id& id, compose_job job, bool warm) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({id, std::move(job), warm, frame_});
    }
    wake_.notify_one();
}

void composer::request_again(const level_id& id) {
    const std::lock_guard lock(mutex_);
    for (auto& j : queue_)
        if (j.id == id) j.wanted = frame_;
}

void composer::frame_done() {
    std::unique_lock lock(mutex_);
    ++frame_;
    std::erase_if(queue_, [&](const job_rec& j) { return !j.warm && j.wanted + 1 < frame_; });
    if (threaded()) return;
    job_rec j;
    if (!next(j)) return;
    lock.unlock();
    run(j);
}

// The newest job wanted in the last frame, else the oldest warm-up job.
bool composer::next(job_rec& out) {
    auto pick = queue_.end();
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (!it->warm && it->wanted + 1 >= frame_ && (pick == queue_.end() || it->wanted >= pick->wanted))
            pick = it;
    if (pick == queue_.end())
        pick = std::find_if(queue_.begin(), queue_.end(), [](const job_rec& j) { return j.warm; });
    if (pick == queue_.end()) return false;
    out = std::move(*pick);
    queue_.erase(pick);
    running_.push_back(out.id);
    return true;
}

void composer::run(job_rec& j) {
    result r{j.id, nullptr, false, {}};
    try {
        ready_level ready = compose_level(j.job, cache_, for_software_canvas_);
        r.pixels = std::move(ready.pixels);
        r.opaque = ready.opaque;
    } catch (const std::exception& e) {
        r.error = e.what();
    }
    const std::lock_guard lock(mutex_);
    std::erase(running_, j.id);
    finished_.push_back(std::move(r));
}

void composer::work() {
    for (;;) {
        job_rec j;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || next(j); });
            if (stop_) return;
        }
        run(j);
    }
}

std::vector<composer::result> composer::take_finished() {
    const std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

}  // namespace platform::sdl::detail
