#pragma once
// The note editor: a layer over a finished spread or a journal entry where the user types a note. What is
// typed is drawn as typed, never read as markup. Back (Escape, the phone's Back) or ГОТОВО closes it and
// keeps the note; while it is open Backspace takes a character back and Enter starts a line.
#include "engine/layout.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <functional>
#include <string>

namespace tarot {

struct _zametka : platform::object {
    std::string text;  // the note, UTF-8, lines split by "\n"
    // Called once, with the note, when the editor closes.
    std::function<void(const std::string&)> keep;

    const char* type_name() const override { return "_zametka"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override { out("text", text); }
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_press(int key) override;
    void on_key_release(int key) override;
    void on_destroy() override;

    void close();  // keeps the note and ends the layer

private:
    void take_typed();  // what was typed since the last look, added to the note
    void lay_out();
    formatted_text laid_out_;
    std::string shown_;  // the text laid_out_ was made from
    bool closed_ = false;
    friend _zametka* open_zametka(const std::string&, std::function<void(const std::string&)>);
    platform::object_ref done_;  // its ГОТОВО, which ends with it
};

// Opens the editor on a note; keep gets the text when it closes.
_zametka* open_zametka(const std::string& note, std::function<void(const std::string&)> keep);

// The longest note taken, in characters: a few pages, far beyond what a note needs, and a bound on the
// work each keystroke's layout does.
constexpr std::size_t note_limit = 4000;

}  // namespace tarot
