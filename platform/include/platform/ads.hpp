#pragma once
// Interstitial advertising. The provider is simulated locally: nothing goes over a network.
#include <string>

namespace platform {

class ads {
public:
    // Ids from the build settings. Empty ids (or a build without ads) leave nothing ever ready.
    void init(const std::string& ad_unit_id, const std::string& app_id);
    void load_interstitial();  // becomes ready after a short delay once initialised
    bool interstitial_ready() const;
    void show_interstitial();  // covers the app until the user taps or presses Back

    bool showing() const { return showing_; }
    // Runtime hooks: advance time, take the input while showing, draw the cover.
    void tick(double now_ms);
    void dismiss() { showing_ = false; }
    void draw() const;

    static constexpr double load_delay_ms = 1500;

private:
    bool initialised_ = false;
    bool loading_ = false;
    bool ready_ = false;
    bool showing_ = false;
    double load_started_ms_ = 0;
    double now_ms_ = 0;
};

ads& advertising();

}  // namespace platform
