#pragma once
// The answer of a journal call that may still be running on the journal's thread: a screen polls
// ready() each frame and never waits. Copies share one answer.
#include <cassert>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tarot::journal {

template <class T>
class pending {
public:
    pending() : s_(std::make_shared<state>()) {}

    bool ready() const {
        std::lock_guard lock(s_->m);
        return s_->done;
    }
    // Ready, and it went wrong: error() says why, in the system's words where the system gave them.
    bool failed() const {
        std::lock_guard lock(s_->m);
        return s_->done && !s_->error.empty();
    }
    std::string error() const {
        std::lock_guard lock(s_->m);
        return s_->error;
    }
    // The answer once ready() (a default T while not, or when it failed).
    T value() const {
        std::lock_guard lock(s_->m);
        return s_->done ? s_->value : T{};
    }
    // Blocks until ready: for tools and tests, never for a frame. In a host that holds writes back
    // (journal::options::write_gate) a write waited on from the gate's own thread would never finish.
    T wait() const {
        std::unique_lock lock(s_->m);
        s_->cv.wait(lock, [&] { return s_->done; });
        return s_->value;
    }

    // The journal's side.
    void resolve(T value) { finish(std::move(value), {}); }
    void reject(std::string why) {
        assert(!why.empty());
        finish(T{}, std::move(why));
    }

private:
    struct state {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        T value{};
        std::string error;
    };
    void finish(T value, std::string why) {
        {
            std::lock_guard lock(s_->m);
            s_->value = std::move(value);
            s_->error = std::move(why);
            s_->done = true;
        }
        s_->cv.notify_all();
    }
    std::shared_ptr<state> s_;
};

}  // namespace tarot::journal
