#pragma once
// The confirmation: a question over the screen with two choices, drawn like the note. The first choice
// does what was asked; the other does `no` when there is one, else it leaves things as they were, as Back
// always does.
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

#include <functional>
#include <string>

namespace tarot {

struct _podtverzhdenie : platform::object {
    std::string question;       // markup
    std::function<void()> yes;  // run once, when the first choice is tapped
    std::function<void()> no;   // run once, when the second is; may be empty

    const char* type_name() const override { return "_podtverzhdenie"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override { out("question", question); }
    void on_create() override;
    void on_draw() override;
    void on_key_release(int key) override;
    void on_destroy() override;

private:
    friend _podtverzhdenie* ask(const std::string&, const std::string&, const std::string&, std::function<void()>,
                                std::function<void()>);
    platform::object_ref yes_button_, no_button_;
};

// Asks the question; `yes_label` does `yes`, `no_label` does `no` (or only closes without one).
_podtverzhdenie* ask(const std::string& question, const std::string& yes_label, const std::string& no_label,
                     std::function<void()> yes, std::function<void()> no = {});

}  // namespace tarot
