// The questions and messages of the conversion jobs as one table: for each topic the caption,
// the icon, the buttons and the answer a key pressed once too often gives, and which standing
// answer of a front end that answers for the user says Yes to it. The batch asks through this
// table; the window, konwpl-cli's terminal and the tests' answerers read it. A new question is a
// new row here and its text where it is asked.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "convert/JobInterfaces.h"

namespace konwpl {

// What saying Yes to a question before it is asked gives away. A front end that answers for
// the user (konwpl-cli's options) is given each of these apart: a script that wants files
// replaced has not thereby agreed to lose the only unconverted copy of one.
enum class Consent {
    None,          // an OK box: there is nothing to agree to
    Routine,       // a file in the destination replaced, or the size check passed over (--yes)
    GiveUpBackup,  // an older backup, the only unconverted copy, given up (--replace-backup)
    Doubt,         // a file converted that does not look like what was chosen, or a backup
                   // converted as a source of its own (--force)
    ReadOnly,      // a file that its owner made read-only replaced all the same (--force)
};

struct DialogForm {
    DialogTopic topic;
    std::string_view caption;
    DialogIcon icon;
    DialogButtons buttons;
    // What Enter or Space answers. Every Yes of these questions replaces or gives up something,
    // so it is No for them all; OK for a message.
    DialogAnswer byDefault;
    Consent consent;
};

// One row per topic, in the order of DialogTopic.
// clang-format off
inline constexpr std::array<DialogForm, 9> kDialogForms{{
    {DialogTopic::Message,       "Błąd",                   DialogIcon::Warning,  DialogButtons::Ok,    DialogAnswer::Ok, Consent::None},
    {DialogTopic::NoConverter,   "Brak konwertera",        DialogIcon::Error,    DialogButtons::Ok,    DialogAnswer::Ok, Consent::None},
    {DialogTopic::Overwrite,     "Pytanie zasadnicze",     DialogIcon::Warning,  DialogButtons::YesNo, DialogAnswer::No, Consent::Routine},
    {DialogTopic::RecordSize,    "Błąd",                   DialogIcon::Warning,  DialogButtons::YesNo, DialogAnswer::No, Consent::Routine},
    {DialogTopic::ReplaceBackup, "Zapytanie strategiczne", DialogIcon::Question, DialogButtons::YesNo, DialogAnswer::No, Consent::GiveUpBackup},
    {DialogTopic::Doubt,         "Pytanie zasadnicze",     DialogIcon::Warning,  DialogButtons::YesNo, DialogAnswer::No, Consent::Doubt},
    {DialogTopic::BackupSource,  "Pytanie zasadnicze",     DialogIcon::Warning,  DialogButtons::YesNo, DialogAnswer::No, Consent::Doubt},
    {DialogTopic::Restore,       "Pytanie zasadnicze",     DialogIcon::Question, DialogButtons::YesNo, DialogAnswer::No, Consent::Routine},
    {DialogTopic::ReadOnly,      "Pytanie zasadnicze",     DialogIcon::Warning,  DialogButtons::YesNo, DialogAnswer::No, Consent::ReadOnly},
}};
// clang-format on

constexpr const DialogForm& FormOf(DialogTopic topic) {
    return kDialogForms.at(static_cast<std::size_t>(topic));
}

constexpr bool FormsAreInTopicOrder() {
    for (std::size_t i = 0; i < kDialogForms.size(); ++i) {
        if (static_cast<std::size_t>(kDialogForms[i].topic) != i) {
            return false;
        }
    }
    return true;
}
static_assert(FormsAreInTopicOrder(), "kDialogForms: one row per DialogTopic, in its order");

// A message is answered OK; every Yes of a question replaces or gives up something, so Enter and
// Space answer No, and so does an answerer that has not been given the question's consent.
constexpr bool DefaultsAreSafe() {
    for (const DialogForm& form : kDialogForms) {
        const bool question = form.buttons == DialogButtons::YesNo;
        if (form.byDefault != (question ? DialogAnswer::No : DialogAnswer::Ok) ||
            question == (form.consent == Consent::None)) {
            return false;
        }
    }
    return true;
}
static_assert(DefaultsAreSafe(),
              "kDialogForms: No by default for every question, OK for a message");

// Asks `text` (lines broken with '\r') in the form of `topic`.
inline DialogAnswer AskAbout(UserDialog& dialog, DialogTopic topic, const std::string& text) {
    const DialogForm& form = FormOf(topic);
    return dialog.Ask(text, std::string(form.caption), form.icon, form.buttons, topic);
}

}  // namespace konwpl
