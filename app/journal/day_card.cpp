// Finding today's card is a few journal calls in a row (its entries page by page, then the day's
// "looked at" mark), each answered on the journal's thread in a window: a small machine polled by the menu.
#include "journal/day_card.hpp"

#include "content/deck.hpp"
#include "journal/app_journal.hpp"
#include "platform/clock.hpp"
#include "platform/random.hpp"

#include <optional>

namespace tarot {
namespace {

constexpr const char* looked_at_key = "karta_dnya_smotreli";  // the last day whose card was opened
constexpr std::int64_t hour_ms = 3600 * 1000;
// No entry dated more than this before now can lie on today's local date (offsets run from -12 to +14 h).
constexpr std::int64_t farthest_back_ms = 50 * hour_ms;

struct search {
    std::string date;  // the day looked for; empty while none is
    platform::wall_time at;
    std::optional<journal::pending<journal::page>> page;
    std::optional<journal::pending<std::optional<std::string>>> looked;
};

day_card known;
search running;

platform::own_generator& generator() {
    static platform::own_generator g(0x6B61727461);  // any salt: apart from other own generators
    return g;
}

void ask_page(const journal::page_start& from) {
    journal::page_query q;
    q.from = from;
    q.kind = std::string(journal::kind_day_card);
    running.page = the_journal().newest(q);
}

void draw_new_card() {
    journal::entry e;
    e.kind = std::string(journal::kind_day_card);
    e.utc_ms = running.at.utc_ms;
    e.offset_min = running.at.offset_min;
    e.title = "Карта дня";
    e.cards = {{generator().range(0, card_count - 1), false}};
    known.card = e.cards[0].card;
    known.utc_ms = e.utc_ms;
    known.offset_min = e.offset_min;
    the_journal().save(std::move(e));  // a failure is told by the journal's messages
}

// Moves the search on by what has come back; true once it is over.
bool step() {
    if (running.page) {
        if (!running.page->ready()) return false;
        const journal::page p = running.page->value();
        running.page.reset();
        bool older_than_today = false;
        for (const journal::entry& e : p.entries) {
            if (e.cards.empty()) continue;
            if (local_date(e.utc_ms, e.offset_min) == running.date) {
                known.card = e.cards[0].card;
                known.utc_ms = e.utc_ms;
                known.offset_min = e.offset_min;
                break;
            }
            older_than_today = e.utc_ms < running.at.utc_ms - farthest_back_ms;
        }
        if (known.card < 0 && p.more && !older_than_today) {
            ask_page(p.next);
            return false;
        }
        if (known.card < 0) draw_new_card();
    }
    if (running.looked) {
        if (!running.looked->ready()) return false;
        known.looked_at = running.looked->value() == running.date;
        running.looked.reset();
    }
    return true;
}

}  // namespace

std::string local_date(std::int64_t utc_ms, int offset_min) {
    return platform::iso_local_time({utc_ms, offset_min}).substr(0, 10);
}

const day_card& karta_dnya() { return known; }

void check_karta_dnya(const platform::wall_time& now) {
    if (!running.date.empty()) {
        if (step()) running.date.clear();
        return;
    }
    const std::string today = local_date(now.utc_ms, now.offset_min);
    if (today == known.date) return;
    known = {};
    known.date = today;
    running.date = today;
    running.at = now;
    ask_page({});
    running.looked = the_journal().setting(looked_at_key);
    if (step()) running.date.clear();
}

void karta_dnya_looked_at() {
    if (known.looked_at || known.date.empty()) return;
    known.looked_at = true;
    the_journal().set_setting(looked_at_key, known.date);
}

void forget_karta_dnya() {
    known = {};
    running = {};
}

}  // namespace tarot
