#pragma once
// The journal r_dnevnik: the readings, newest first, dragged vertically like the gallery and fetched a page
// at a time as the list nears its end; and its second view, how often each card came up. A tap on a
// reading opens it on r_zapis.
#include "journal/journal.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tarot {

// The reading open on r_zapis, as the list had it; r_zapis changes its note and ends it on delete.
inline journal::entry otkrytaya_zapis;
// Where the list stood when a reading was opened, so that Back from it finds the list as it was.
inline double dnevnik_sdvig = 0;
inline int dnevnik_vid = 0;                  // the view shown: 0 the readings, 1 the statistics
inline bool dnevnik_s_kartami_dnya = false;  // the statistics count the day's cards too

// In the browser the page offers the journal as a download and takes one back as an upload: its host
// sets these, and the statistics view then shows the two controls.
inline std::function<void()> offer_export, offer_import;

struct _dnevnik_contr : platform::object {
    // The drag, as the gallery keeps it.
    int pr = 0;         // 1 while the pointer is pressed
    double myy = 0;     // pointer y at the press
    int swipe = 0;      // 1 once the press moved more than 10 pixels
    double sdvig = 0;   // how far the list is scrolled up, 0 at its top
    double sdvig0 = 0;  // sdvig at the press

    const char* type_name() const override { return "_dnevnik_contr"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_release() override;
    void on_tap() override;
    void on_key_release(int key) override;
    bool contains(double px, double py) const override;
    void describe(platform::semantics& out) const override;

    // A reading of the list, with what its row draws made once.
    struct row {
        journal::entry e;
        std::string date;       // plain, local time
        std::string note_line;  // markup: the note's first line, cut to the row's width
    };
    const std::vector<row>& rows() const { return rows_; }
    bool loading() const { return fetching_; }
    double max_sdvig() const;
    // Shows the journal as it is now, from its top: after entries came in from elsewhere.
    void reload();

private:
    void fetch_more();
    void take_answers();
    void draw_list();
    void draw_statistics();

    std::vector<row> rows_;
    bool more_ = true, fetching_ = false, first_page_ = false;
    journal::page_start next_;
    journal::pending<journal::page> page_;
    journal::pending<journal::card_stats> stats_;
    bool stats_asked_ = false, stats_ready_ = false;
    bool stats_with_day_cards_ = false;      // what the counts asked for last took in
    platform::object_ref day_cards_switch_;  // the statistics' switch of the day's cards
    journal::card_stats counts_;
};

// Makes a row from an entry: its date and the first line of its note.
_dnevnik_contr::row dnevnik_row(journal::entry e);

}  // namespace tarot
