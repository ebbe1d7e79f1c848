#pragma once
// The journal's own words: its controls, its empty states, the confirmation and the note, and how it
// writes a date. Built once, on first use, through the typograph.
#include <cstdint>
#include <string>

namespace tarot::journal_text {

// Labels of the controls and tabs, in capitals like the menu's.
inline constexpr const char* dnevnik = "ДНЕВНИК";
inline constexpr const char* karta_dnya = "КАРТА ДНЯ";
inline constexpr const char* nastroyki = "НАСТРОЙКИ";
inline constexpr const char* zametka = "ЗАМЕТКА";
inline constexpr const char* podelitsya = "ПОДЕЛИТЬСЯ";
inline constexpr const char* udalit = "УДАЛИТЬ";
inline constexpr const char* ostavit = "ОСТАВИТЬ";
inline constexpr const char* s_zametkoy = "С ЗАМЕТКОЙ";
inline constexpr const char* bez_zametki = "БЕЗ ЗАМЕТКИ";
inline constexpr const char* gotovo = "ГОТОВО";
inline constexpr const char* rasklady = "РАСКЛАДЫ";
inline constexpr const char* statistika = "СТАТИСТИКА";
inline constexpr const char* sohranit_kopiyu = "СОХРАНИТЬ КОПИЮ";
inline constexpr const char* zagruzit_kopiyu = "ЗАГРУЗИТЬ КОПИЮ";
inline constexpr const char* podrobnee = "ПОДРОБНЕЕ";
inline constexpr const char* karty_dnya_v_schyote = "КАРТЫ ДНЯ В СЧЁТЕ";
inline constexpr const char* karty_dnya_ne_v_schyote = "КАРТЫ ДНЯ НЕ В СЧЁТЕ";
inline constexpr const char* perevernutye_karty = "ПЕРЕВЁРНУТЫЕ КАРТЫ";
inline constexpr const char* vklyucheny = "ВКЛЮЧЕНЫ";
inline constexpr const char* vyklyucheny = "ВЫКЛЮЧЕНЫ";

// Prose, as markup (the typograph's ties in place).
const std::string& empty_journal();             // what the list will hold, while it holds nothing
const std::string& empty_statistics();          // the same for the statistics
const std::string& delete_question();           // the confirmation's question and what it means
const std::string& note_in_picture_question();  // whether a shared picture shows the reading's note
const std::string& note_invitation();           // the empty note's faint invitation
const std::string& loading();                   // while the first page is on its way
const std::string& reversed_cards_explained();  // the settings: what the switch of reversed cards does

// "5 января 2027, 10:00": the local date and time of a moment kept as UTC and its offset then.
std::string local_date(std::int64_t utc_ms, int offset_min);
// Under the statistics, what was counted: "по 1 раскладу", "по 3 раскладам и 2 картам дня".
std::string counted_entries(int readings, int day_cards);

// What became of a copy of the journal, as the app tells it (plain text).
std::string copy_imported(int added, int known);  // "Копия загружена: добавлены 2 записи, 1 уже была в дневнике."
std::string copy_refused(const std::string& why);   // nothing was added, and why
std::string copy_not_made(const std::string& why);  // the journal could not be read for a copy

}  // namespace tarot::journal_text
