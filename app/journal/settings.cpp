/*
 * Keeps the reversed-cards switch in step with the journal: loading leaves a pending answer for
 * later polls to apply once, and turning the switch drops that answer before writing.
 */
#include "journal/settings.hpp"

#include "content/deck.hpp"
#include "journal/app_journal.hpp"

#include <optional>

namespace tarot {
namespace {

constexpr const char* reversed_key = "perevernutye_karty";
std::optional<journal::pending<std::optional<std::string>>> asked;

}  // namespace

void load_settings() {
    perevernutye_karty = false;
    asked = the_journal().setting(reversed_key);
    poll_settings();
}

void poll_settings() {
    if (!asked || !asked->ready()) return;
    // An empty answer, which a failed read also gives, leaves the switch as it was; stored text
    // other than "1" turns it off.
    if (const std::optional<std::string> v = asked->value()) perevernutye_karty = *v == "1";
    asked.reset();
}

void set_perevernutye_karty(bool on) {
    asked.reset();  // an answer still on its way is older than this
    perevernutye_karty = on;
    the_journal().set_setting(reversed_key, on ? "1" : "0");
}

}  // namespace tarot
