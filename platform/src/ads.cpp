// A local stand-in for an interstitial advertising provider: no network, a fixed loading delay.
#include "platform/ads.hpp"

#include "platform/draw.hpp"

namespace platform {

ads& advertising() {
    static ads a;
    return a;
}

void ads::init(const std::string& ad_unit_id, const std::string& app_id) {
    initialised_ = !ad_unit_id.empty() && !app_id.empty();
    // A repeated init drops an advertisement that is loading, ready or showing.
    ready_ = loading_ = showing_ = false;
}

void ads::load_interstitial() {
    // Asking again while one is loading or ready changes nothing, so the delay is not started
    // afresh.
    if (!initialised_ || ready_ || loading_) return;
    loading_ = true;
    // The delay counts from the time of the last tick, so tick must already be running for this to
    // be the present.
    load_started_ms_ = now_ms_;
}

bool ads::interstitial_ready() const { return ready_; }

void ads::show_interstitial() {
    if (!ready_) return;
    ready_ = false;
    showing_ = true;
}

void ads::tick(double now_ms) {
    now_ms_ = now_ms;
    if (loading_ && now_ms_ - load_started_ms_ >= load_delay_ms) {
        loading_ = false;
        ready_ = true;
    }
}

void ads::draw() const {
    // The draw state is shared by all drawing, so a copy is kept and put back at the end.
    const draw_state saved = state();
    draw_set_alpha(1);
    draw_set_colour(make_colour_rgb(16, 14, 30));
    draw_rectangle(0, 0, 100000, 100000);
    draw_set_colour(make_colour_rgb(205, 170, 64));
    draw_set_font(0);
    draw_set_halign(1);
    draw_set_valign(1);
    draw_text(360, 600, "Реклама");
    draw_set_colour(16777215);
    draw_text(360, 680, "Нажмите, чтобы закрыть");
    state() = saved;
}

}  // namespace platform
