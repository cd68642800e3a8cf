#include "cli/TerminalDialog.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

#include "cli/Terminal.h"
#include "convert/Questions.h"

namespace konwpl::cli {

namespace {

constexpr const char* kPrompt = "Tak/Nie [t/n]: ";

// The dialog texts break their lines with a lone carriage return; a terminal wants line feeds.
std::string TerminalLines(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

}  // namespace

TypedAnswer ParseTypedAnswer(const std::string& line) {
    std::string word;
    for (char c : line) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (word == "y" || word == "yes" || word == "t" || word == "tak") {
        return TypedAnswer::Yes;
    }
    if (word == "n" || word == "no" || word == "nie") {
        return TypedAnswer::No;
    }
    return TypedAnswer::Unclear;
}

namespace {

// The option that gives the consent a question's Yes asks for, and whether it was given.
struct Answerer {
    const char* option;
    bool given;
};

Answerer AnswererOf(const AnswerPolicy& policy, Consent consent) {
    switch (consent) {
        case Consent::Routine:
            return {"--yes", policy.yes};
        case Consent::GiveUpBackup:
            return {"--replace-backup", policy.replaceBackup};
        case Consent::Doubt:
        case Consent::ReadOnly:
            return {"--force", policy.force};
        case Consent::None:
            break;
    }
    return {"", false};
}

}  // namespace

DialogAnswer TerminalDialog::Ask(const std::string& text, const std::string& caption,
                                 DialogIcon /*icon: the caption says enough on a terminal*/,
                                 DialogButtons buttons, DialogTopic topic) {
    out_ << '[' << caption << "]\n" << TerminalLines(text) << '\n';
    if (buttons == DialogButtons::Ok) {
        out_.flush();
        return DialogAnswer::Ok;
    }
    out_ << kPrompt;
    const Answerer answerer = AnswererOf(policy_, FormOf(topic).consent);
    if (policy_.no) {
        out_ << "nie (--no)\n";
        return DialogAnswer::No;
    }
    if (answerer.given) {
        out_ << "tak (" << answerer.option << ")\n";
        return DialogAnswer::Yes;
    }
    if (policy_.terminal && !policy_.yes) {
        return ReadAnswer();
    }
    out_ << "nie (" << answerer.option << " answers Yes)\n";
    out_.flush();
    return DialogAnswer::No;
}

DialogAnswer TerminalDialog::ReadAnswer() {
    for (;;) {
        out_.flush();
        std::string line;
        if (!std::getline(in_, line)) {
            // Ctrl+C, a request to end or the terminal closed while the question waited: the
            // run stops, as between two blocks, rather than taking it for a No.
            if (StopSignal() != 0) {
                out_ << '\n';
                throw BatchStopped{};
            }
            out_ << "nie (end of input)\n";
            return DialogAnswer::No;
        }
        switch (ParseTypedAnswer(line)) {
            case TypedAnswer::Yes:
                return DialogAnswer::Yes;
            case TypedAnswer::No:
                return DialogAnswer::No;
            case TypedAnswer::Unclear:
                out_ << "Answer t (tak) or n (nie): ";
                break;
        }
    }
}

}  // namespace konwpl::cli
