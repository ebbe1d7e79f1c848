// Saving, finding, paging, notes, deleting, statistics, settings and merging, on files that are closed
// and opened again between the steps, as the app is.
#include "journal_fixture.hpp"

#include <sys/stat.h>
#include <atomic>
#include <thread>

using namespace journal_test;

namespace {

// The journal is closed at the end of the inner block and opened anew, so the comparison runs on
// what reached the file and not on anything held in memory. The entry mixes a reversed card, card
// 0, Cyrillic, quotes and an emoji, so a loss in any of them shows up in the equality check.
TEST_F(journal_fixture, a_saved_reading_is_found_whole_after_reopening) {
    entry e = reading(0, {5, 0, 21});
    e.cards[1].reversed = true;
    e.note = "Про работу: «ждать» — и ещё 😊";
    std::string id;
    {
        auto j = open();
        const journal::saving s = j->save(e);
        id = s.id;
        EXPECT_TRUE(s.committed.ready());
        EXPECT_FALSE(s.committed.failed()) << s.committed.error();
        EXPECT_TRUE(j->take_messages().empty());
    }
    // The entry was saved with an empty id, and the journal made one up: 32 lowercase hex digits.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The local copy still lacks the id, and entries compare with it, so it is filled in before
    // the checks below.
    e.id = id;
    auto j = open();
    EXPECT_TRUE(j->on_disk());
    EXPECT_EQ(j->find(id).wait(), std::optional<entry>(e));
    // An id that matches nothing is an empty answer, not an error.
    EXPECT_EQ(j->find("0123").wait(), std::nullopt);
    EXPECT_EQ(j->everything().wait(), std::vector<entry>{e});
}

TEST_F(journal_fixture, the_file_is_private_to_its_owner) {
    // The journal is a temporary that lives to the end of this statement, so the wait ends before
    // it closes.
    open()->save(reading(0, {1})).committed.wait();
    struct stat st {};
    ASSERT_EQ(::stat(folder.file().c_str(), &st), 0);
    // The mask drops the file type bits from the mode; 0600 leaves reading and writing to the
    // owner and nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(journal_fixture, pages_run_newest_first_without_gaps_or_repeats) {
    auto j = open();
    std::vector<std::string> ids;
    // Two readings share a minute: the id orders them, so no page boundary can drop or repeat one.
    for (int minute : {3, 1, 4, 1, 5, 9, 2, 6}) ids.push_back(j->save(reading(minute, {minute})).id);
    std::vector<std::string> expected;
    {
        const std::vector<entry> all = j->everything().wait();
        // everything() runs oldest first, so walking it backwards gives the order the pages must
        // follow, ties included.
        for (auto it = all.rbegin(); it != all.rend(); ++it) expected.push_back(it->id);
    }
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(expected.front(), ids[5]);  // minute 9
    for (int size : {1, 3, 8, 20}) {
        SCOPED_TRACE(size);
        std::vector<std::string> walked;
        const auto got = pages(*j, size);
        for (const auto& p : got) {
            EXPECT_LE(p.size(), static_cast<std::size_t>(size));
            walked.insert(walked.end(), p.begin(), p.end());
        }
        EXPECT_EQ(walked, expected);
        // Rounds up: 8 entries make 3 pages of 3, as (8 + 2) / 3 is 3. At size 8 it gives 15 / 8 =
        // 1, so a last page that is exactly full must not promise another, empty one.
        EXPECT_EQ(got.size(), (expected.size() + size - 1) / size);
    }
}

TEST_F(journal_fixture, notes_deletes_and_settings_last_across_reopening) {
    std::string keep, gone;
    {
        auto j = open();
        keep = j->save(reading(0, {1, 2})).id;
        gone = j->save(reading(1, {3})).id;
        j->set_note(keep, "Первая строка\nвторая <<tag#8|http://x|>>");
        j->remove(gone);
        j->set_setting("reversed", "1");
        j->set_setting("reversed", "0");
        // A note for an unknown id changes nothing and still counts as a success.
        EXPECT_FALSE(j->set_note("no-such-id", "x").failed());
    }
    auto j = open();
    const std::optional<entry> e = j->find(keep).wait();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->note, "Первая строка\nвторая <<tag#8|http://x|>>");  // kept as typed: drawing escapes it
    EXPECT_EQ(j->find(gone).wait(), std::nullopt);
    EXPECT_EQ(j->setting("reversed").wait(), std::optional<std::string>("0"));
    EXPECT_EQ(j->setting("never").wait(), std::nullopt);
    // The deleted reading's cards went with it.
    const card_stats s = j->card_counts(true).wait();
    EXPECT_EQ(s.entries, 1);
    // Cards 1 and 2 tie at one each, so the lower number comes first; card 3, from the deleted
    // reading, is back at zero.
    EXPECT_EQ(s.cards[0], (card_count{1, 1}));
    EXPECT_EQ(s.cards[1], (card_count{2, 1}));
    EXPECT_EQ(s.cards[2].count, 0);
}

TEST_F(journal_fixture, statistics_count_every_card_most_first_with_or_without_todays_card) {
    auto j = open();
    j->save(reading(0, {7, 3, 12}));
    j->save(reading(1, {3, 12, 0}));
    j->save(reading(2, {3}));
    entry day = reading(3, {12});
    day.kind = kind_day_card;
    j->save(day);
    day.utc_ms += 24 * 3600 * 1000;  // the next day's
    j->save(day);

    const card_stats readings = j->card_counts(false).wait();
    const card_stats all = j->card_counts(true).wait();
    EXPECT_EQ(readings.entries, 3);
    EXPECT_EQ(all.entries, 5);
    ASSERT_EQ(readings.cards.size(), 22u);
    ASSERT_EQ(all.cards.size(), 22u);
    const std::vector<card_count> top_readings(readings.cards.begin(), readings.cards.begin() + 5);
    // Card 3 is in three readings and 12 in two; 0 and 7 have one each and go by number. Card 1
    // opens the run of cards never drawn, which are listed too.
    EXPECT_EQ(top_readings, (std::vector<card_count>{{3, 3}, {12, 2}, {0, 1}, {7, 1}, {1, 0}}));
    const std::vector<card_count> top_all(all.cards.begin(), all.cards.begin() + 3);
    // The two day cards lift 12 from two to four, past card 3.
    EXPECT_EQ(top_all, (std::vector<card_count>{{12, 4}, {3, 3}, {0, 1}}));
    // Every card once, whatever its count.
    std::vector<bool> seen(22);
    for (const card_count& c : all.cards) seen.at(static_cast<std::size_t>(c.card)) = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 22);

    // The page size is above the number of entries, so the first page holds the whole kind.
    EXPECT_EQ(pages(*j, 20, std::string(kind_day_card)).front().size(), 2u);
    EXPECT_EQ(pages(*j, 20, std::string(kind_reading)).front().size(), 3u);
}

TEST_F(journal_fixture, a_day_keeps_its_one_card_whatever_a_merge_brings) {
    // Minutes count from 09:00 in Moscow, 06:00 UTC. The offset leaves the instant alone and
    // changes only the local date it falls on, which is what decides the day a card belongs to.
    const auto day_card = [](int minute, int card, int offset_min = 180) {
        entry e = reading(minute, {card});
        e.id = new_id();
        e.kind = kind_day_card;
        e.spread_id = "";
        e.offset_min = offset_min;
        return e;
    };
    auto j = open();
    j->save(day_card(60, 12));  // 10:00 in Moscow on 5 January
    entry reading_that_day = reading(14 * 60, {7});
    reading_that_day.id = new_id();
    const merge_result r = j->merge({
                                        day_card(14 * 60 + 30, 3),     // 23:30 the same day: left out
                                        day_card(16 * 60 + 30, 4, 0),  // 22:30 in London, still the 5th there
                                        day_card(15 * 60 + 10, 5),     // 00:10 on the 6th: a day of its own
                                        day_card(23 * 60, 6),          // the 6th again, in the same file
                                        reading_that_day,              // readings are not one a day
                                    })
                               .wait();
    // Added are card 5 and the reading. Cards 3, 4 and 6 count as known although their ids are
    // new, because their local day already has a card; for 6 that card arrived earlier in the same
    // merge.
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.known, 3);
    std::vector<int> day_cards;
    for (const entry& e : j->everything().wait())
        if (e.kind == kind_day_card) day_cards.push_back(e.cards.at(0).card);
    EXPECT_EQ(day_cards, (std::vector<int>{12, 5}));
}

TEST_F(journal_fixture, merging_adds_only_new_ids_and_a_second_run_adds_nothing) {
    std::vector<entry> theirs = {reading(0, {1}), reading(1, {2, 3}), reading(2, {4})};
    for (entry& e : theirs) e.id = new_id();
    auto j = open();
    entry mine = theirs[1];
    // Same id as theirs[1] but a different note, so an overwrite by the merge would be seen.
    mine.note = "моя заметка";
    j->save(mine);

    const merge_result first = j->merge(theirs).wait();
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.known, 1);
    const merge_result second = j->merge(theirs).wait();
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.known, 3);
    const std::vector<entry> all = j->everything().wait();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].note, "моя заметка");  // what was held already is left as it is
    EXPECT_EQ(all[2], theirs[2]);
}

// Cards run from 0 to 21, so 22 breaks a constraint of the database. The bad entry stands in the
// middle: the good one before it has to be undone as well.
TEST_F(journal_fixture, a_merge_with_a_bad_entry_keeps_none_of_it) {
    auto j = open();
    std::vector<entry> batch = {reading(0, {1}), reading(1, {22}), reading(2, {3})};
    for (entry& e : batch) e.id = new_id();
    // Without a thread of its own the journal has answered by the time merge() returns, so there
    // is no wait before failed().
    const pending<merge_result> m = j->merge(batch);
    EXPECT_TRUE(m.failed());
    EXPECT_NE(m.error().find("CHECK"), std::string::npos) << m.error();
    EXPECT_TRUE(j->everything().wait().empty());
    const auto said = j->take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(m.error()), std::string::npos);
}

TEST_F(journal_fixture, without_a_folder_the_journal_lives_in_memory) {
    options o;
    journal j(o);
    const std::string id = j.save(reading(0, {1})).id;
    EXPECT_TRUE(j.find(id).wait().has_value());
    EXPECT_FALSE(j.on_disk());
    EXPECT_TRUE(fs::is_empty(folder.path));
}

// A window's journal runs on its own thread: a frame only queues the call and polls the answer.
TEST_F(journal_fixture, on_its_own_thread_calls_keep_their_order_and_answer_when_done) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "the wasm test programs have no threads; the browser runs the journal in line";
#endif
    // Written from the journal's thread and read from this one, hence atomic. Both are declared
    // before the journal, so they outlive it and its callback.
    std::atomic<int> commits{0};
    std::atomic<bool> committed_off_caller{true};
    const auto caller = std::this_thread::get_id();
    options o;
    o.folder = folder.path.string();
    o.own_thread = true;
    o.committed = [&] {
        ++commits;
        if (std::this_thread::get_id() == caller) committed_off_caller = false;
    };
    journal j(o);
    std::vector<journal::saving> saves;
    // Thirty saves overflow the default page of 20, so the page read below must report more; the
    // remainder keeps the card within 0 to 21.
    for (int i = 0; i < 30; ++i) saves.push_back(j.save(reading(i, {i % 22})));
    const pending<page> p = j.newest({});  // queued after every save, so it sees them all
    // The id is known as soon as save() returns, before the write is committed, so later calls can
    // already name the entry.
    const std::string first = saves.front().id;
    j.set_note(first, "после");
    const pending<std::optional<entry>> found = j.find(first);
    EXPECT_EQ(p.wait().entries.size(), 20u);
    EXPECT_TRUE(p.wait().more);
    EXPECT_EQ(found.wait()->note, "после");
    // The counts below are final only once the queue has run dry.
    j.wait_idle();
    for (const auto& s : saves) EXPECT_TRUE(s.committed.ready() && !s.committed.failed());
    // Thirty saves and one note; the reads do not count as commits.
    EXPECT_EQ(commits, 31);
    EXPECT_TRUE(committed_off_caller);
}

// The browser's host lets writes through only while it holds its lock; reads queued behind a held write
// wait for it rather than answer from before it.
TEST_F(journal_fixture, a_host_gate_holds_writes_and_what_follows_them_until_it_opens) {
    std::vector<std::function<void()>> gate_calls;
    int commits = 0;
    options o;
    o.folder = folder.path.string();
    // Keeps the function it is handed instead of calling it, so the test decides when the lock is
    // granted.
    o.write_gate = [&](std::function<void()> run) { gate_calls.push_back(std::move(run)); };
    o.committed = [&] { ++commits; };
    journal j(o);
    const pending<page> before = j.newest({});
    // With no write waiting, a read needs no gate and answers at once.
    EXPECT_TRUE(before.ready());
    const journal::saving a = j.save(reading(0, {1}));
    const journal::saving b = j.save(reading(1, {2}));
    const pending<page> after = j.newest({});
    EXPECT_FALSE(a.committed.ready());
    EXPECT_FALSE(after.ready());
    ASSERT_EQ(gate_calls.size(), 1u);  // asked once for the writes waiting together
    // One call runs both held writes and then the read queued behind them.
    gate_calls[0]();
    EXPECT_TRUE(a.committed.ready() && b.committed.ready());
    EXPECT_EQ(commits, 2);
    ASSERT_TRUE(after.ready());
    EXPECT_EQ(after.value().entries.size(), 2u);
    gate_calls[0]();  // a second call is harmless
    EXPECT_EQ(commits, 2);
    j.set_setting("k", "v");
    // The earlier grant is used up, so a new write asks the gate again.
    EXPECT_EQ(gate_calls.size(), 2u);
    gate_calls[1]();
    EXPECT_EQ(j.setting("k").value(), std::optional<std::string>("v"));
}

TEST_F(journal_fixture, reopening_before_writes_keeps_what_another_writer_added) {
    options o;
    o.folder = folder.path.string();
    o.reopen_before_writes = true;
    // Two journals over one file stand for two browser tabs.
    journal tab1(o), tab2(o);
    tab1.save(reading(0, {1}));
    tab2.save(reading(1, {2}));
    tab1.save(reading(2, {3}));
    // tab2 has written nothing since tab1's last save, so its read has to pick up the other's
    // commit too.
    EXPECT_EQ(tab2.everything().wait().size(), 3u);
}

}  // namespace
