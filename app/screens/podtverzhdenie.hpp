#pragma once
// The confirmation: a question over the screen with two choices, drawn like the note. The first choice
// does what was asked; the other, and Back, leave things as they were.
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <functional>
#include <string>

namespace tarot {

struct _podtverzhdenie : platform::object {
    std::string question;       // markup
    std::function<void()> yes;  // run once, when the first choice is tapped

    const char* type_name() const override { return "_podtverzhdenie"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override { out("question", question); }
    void on_create() override;
    void on_draw() override;
    void on_key_release(int key) override;
    void on_destroy() override;

private:
    friend _podtverzhdenie* ask(const std::string&, const std::string&, const std::string&, std::function<void()>);
    platform::object_ref yes_button_, no_button_;
};

// Asks the question; `yes_label` does `yes`, `no_label` only closes.
_podtverzhdenie* ask(const std::string& question, const std::string& yes_label, const std::string& no_label,
                     std::function<void()> yes);

}  // namespace tarot
