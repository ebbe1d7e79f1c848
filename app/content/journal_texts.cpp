// The journal's prose and dates.
#include "content/journal_texts.hpp"

#include "content/typograph.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"

#include <array>

namespace tarot::journal_text {
namespace {

constexpr int f_big = 1, f_norm = 0;

// A heading in gold, centred, over a paragraph in ivory: the empty states and the question.
std::string page(const char* heading, const char* body) {
    // No later tag resets the alignment, so the body is centred like its heading. Only the body
    // passes through the typograph; the heading goes in as written.
    return ts_halign(1) + ts_font(f_big) + ts_colour(color_gold) + heading + ts_line(18) + ts_font(f_norm) +
           ts_colour(ivory) + typograph(body);
}

}  // namespace

// The text is built on the first call and kept for the rest of the run, so color_gold must hold
// its value by then: a later change of it would not reach this text. The returned reference stays
// valid.
const std::string& empty_journal() {
    static const std::string text =
        page("Здесь будут ваши расклады",
             "Каждый расклад, в котором открыты все карты, сохранится сам: день и час, карты на своих "
             "местах и ваша заметка к ним. Возвращайтесь сюда, чтобы перечитать прошлые расклады и "
             "увидеть, какие карты приходят к вам чаще других.");
    return text;
}

const std::string& reversed_cards_explained() {
    static const std::string text =
        ts_font(f_norm) + ts_colour(ivory) +
        typograph(
            "Когда перевёрнутые карты включены, каждая карта в раскладе ложится прямо или вверх ногами, "
            "как выпадет, поровну. Перевёрнутая карта толкуется по-своему: её описание начинается с "
            "раздела «Перевёрнутая карта», а в толковании расклада её позиция отмечена. Расклады, "
            "сделанные раньше, остаются такими, какими легли.");
    return text;
}

const std::string& empty_statistics() {
    static const std::string text =
        page("Карты ещё не выпадали",
             "Когда вы откроете первый расклад, здесь появится счёт: сколько раз вам выпала каждая из "
             "двадцати двух карт, от самой частой к самой редкой.");
    return text;
}

const std::string& delete_question() {
    static const std::string text =
        page("Удалить этот расклад?", "Вместе с ним исчезнет и заметка. Вернуть его будет нельзя.");
    return text;
}

const std::string& note_in_picture_question() {
    static const std::string text =
        page("Добавить заметку на картинку?",
             "Заметку видите только вы. На картинке её прочтут все, кому вы её пошлёте.");
    return text;
}

// Sets its own muted colour but no font or alignment, which are left to whatever is in force where
// it is drawn.
const std::string& note_invitation() {
    static const std::string text =
        ts_colour(platform::make_colour_rgb(150, 140, 170)) +
        typograph("Что вы видите в этих картах? Запишите мысли, чувства и вопрос, с которым пришли.");
    return text;
}

const std::string& loading() {
    static const std::string text = ts_halign(1) + ts_colour(color_gold) + "Открываем дневник…";
    return text;
}

// Days from 1970-01-01 to a civil date and back, for any date the journal can hold (proleptic
// Gregorian calendar).
std::string local_date(std::int64_t utc_ms, int offset_min) {
    static constexpr std::array<const char*, 12> months = {"января",   "февраля", "марта",  "апреля",
                                                           "мая",      "июня",    "июля",   "августа",
                                                           "сентября", "октября", "ноября", "декабря"};
    // Division truncates toward zero, so a negative remainder takes off one more second to round
    // down: -1 ms becomes second -1, not 0. The offset is added in seconds after that.
    const std::int64_t local_s = utc_ms / 1000 - (utc_ms % 1000 < 0 ? 1 : 0) + std::int64_t{offset_min} * 60;
    std::int64_t days = local_s / 86400, secs = local_s % 86400;
    // The same rounding down for days: second -1 gives day 0 and -1 s, corrected to day -1 and
    // 86399 s, which is 23:59 of the day before.
    if (secs < 0) secs += 86400, --days;
    // Howard Hinnant's days-to-civil.
    const std::int64_t z = days + 719468;
    // Moves the origin to 1 March of year 0, so that a leap day falls at the end of its year, and
    // splits off eras of 400 years, 146097 days each. Day 20823 gives z = 740291, era 5 and doe
    // 9806.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Year within the era, 0 to 399, with the leap days taken out before dividing: (9806 - 6) /
    // 365 = 26. Then doy counts from 1 March: 9806 - (9490 + 6) = 310.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 310 gives mp 10, day 310 - 306 + 1 = 5 and month 1. January
    // and February belong to the year that began the March before, hence the extra 1: 26 + 2000 +
    // 1 = 2027.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs / 60 % 60);
    char time[8];
    // The hour has no leading zero and the minute has two digits, as in 9:05; the longest, 23:59,
    // fits the buffer with its terminator.
    std::snprintf(time, sizeof time, "%d:%02d", hour, minute);
    // The day and its month never part at a line's end.
    return std::to_string(day) + "\u00A0" + months[static_cast<std::size_t>(month - 1)] + " " +
           std::to_string(year) + ", " + time;
}

namespace {
// Russian's three forms of a noun after a number: 1, 21 запись; 2, 34 записи; 5, 11, 12 записей.
const char* by_number(int n, const char* one, const char* few, const char* many) {
    // The last two digits are checked as well because 11 to 14 break the pattern of the last
    // digit: 111 and 112 take the third form, 121 the first. Zero takes the third form too.
    const int last = n % 10, last_two = n % 100;
    if (last == 1 && last_two != 11) return one;
    if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return few;
    return many;
}
}  // namespace

std::string copy_imported(int added, int known) {
    if (added == 0 && known == 0) return "Копия загружена: в ней нет записей.";
    const std::string n = std::to_string(added), k = std::to_string(known);
    std::string text = "Копия загружена: ";
    // The verb and the noun are both chosen by the same number, so they agree. With nothing new
    // but 3 known entries the sentence reads "новых записей в ней нет, 3 уже были в дневнике".
    text += added == 0 ? std::string("новых записей в ней нет")
                       : by_number(added, "добавлена ", "добавлены ", "добавлено ") + n + "\u00A0" +
                             by_number(added, "запись", "записи", "записей");
    if (known > 0) text += ", " + k + " " + by_number(known, "уже была", "уже были", "уже были") + " в дневнике";
    return text + ".";
}

std::string copy_refused(const std::string& why) {
    return "Копия не загружена, ничего не добавлено: " + why + ".";
}

std::string copy_not_made(const std::string& why) { return "Копия не сохранена: " + why + "."; }

std::string counted_entries(int readings, int day_cards) {
    // After "по" a number takes the dative, singular only when it ends in 1 (but not 11): 21 раскладу.
    const auto counted = [](int n, const char* one, const char* more) {
        return std::to_string(n) + "\u00A0" + (n % 10 == 1 && n % 100 != 11 ? one : more);
    };
    std::string text = "по ";
    // Readings are left out only when there are day cards to name instead, so two zeros still give
    // a whole phrase, "по 0 раскладам".
    if (readings > 0 || day_cards == 0) text += counted(readings, "раскладу", "раскладам");
    if (readings > 0 && day_cards > 0) text += " и ";
    if (day_cards > 0) text += counted(day_cards, "карте дня", "картам дня");
    return text;
}

}  // namespace tarot::journal_text
