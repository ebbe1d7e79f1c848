// The data folder in the browser, as the page keeps it (web/host/storage.js): each commit saved by the
// page, and writes held until the page has this tab's turn, in which it has read in what other tabs saved.
// Storage calls run in line on the page's main thread, which is the only one that may call the page.
#include "browser_page.hpp"
#include "platform/storage.hpp"

#include <emscripten.h>

#include <functional>
#include <utility>
#include <vector>

EM_JS(void, js_storage_committed, (), { tarot_host.storage_committed(); });
EM_JS(void, js_storage_write_wanted, (), { tarot_host.storage_write_wanted(); });

namespace platform::sdl::page {

namespace {
std::vector<std::function<void()>> writes_waiting;
}  // namespace

void keep_data_in_page() {
    set_persist([] { js_storage_committed(); });
    storage().write_gate = [](std::function<void()> run) {
        writes_waiting.push_back(std::move(run));
        js_storage_write_wanted();
    };
}

}  // namespace platform::sdl::page

// This tab's turn to write: everything waiting runs now.
extern "C" EMSCRIPTEN_KEEPALIVE void tarot_host_storage_write() {
    for (auto& run : std::exchange(platform::sdl::page::writes_waiting, {})) run();
}
