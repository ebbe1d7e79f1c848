#pragma once
// Composing sprite levels away from the frame: a worker thread where the platform has threads, else one
// job at the end of each frame. The newest request goes first; a request not repeated since the last
// frame is dropped unstarted (a growing card has moved on to another level), warm-up requests are not.
#include "sdl_internal.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

namespace platform::sdl::detail {

// A level of one frame of one sprite, as it was defined (`generation` counts its definitions).
struct level_id {
    int sprite = 0;
    std::uint64_t level = 0;  // frame and scale, see level_key
    std::uint64_t generation = 0;
    bool operator==(const level_id&) const = default;
};

class composer {
public:
    // for_software_canvas: levels come ready for it (see compose_level).
    composer(layer_cache& cache, bool for_software_canvas);
    ~composer();  // waits for the job under way
    composer(const composer&) = delete;
    composer& operator=(const composer&) = delete;

    bool threaded() const { return worker_.joinable(); }
    // True when the level is queued or under way.
    bool has(const level_id& id) const;
    // Queues a job, or marks a queued one as wanted again in this frame. `warm`: wanted until done.
    void request(const level_id& id, compose_job job, bool warm);
    void request_again(const level_id& id);
    // Ends a frame: requests not repeated in it are dropped; without a thread, one job is composed now.
    void frame_done();

    struct result {
        level_id id;
        surface_ptr pixels;  // nullptr when composing failed
        bool opaque = false;
        std::string error;
    };
    std::vector<result> take_finished();

private:
    struct job_rec {
        level_id id;
        compose_job job;
        bool warm = false;
        std::uint64_t wanted = 0;  // the frame last requested in
    };
    void work();
    bool next(job_rec& out);  // with mutex_ held
    void run(job_rec& j);

    layer_cache& cache_;
    bool for_software_canvas_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<job_rec> queue_;
    std::vector<level_id> running_;
    std::vector<result> finished_;
    std::uint64_t frame_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace platform::sdl::detail
