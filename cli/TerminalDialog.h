// The questions and messages of a conversion job on a terminal: printed to standard error with
// their line breaks, a Yes/No question answered by an option of the command line or by the user.
#pragma once

#include <iosfwd>
#include <string>

#include "convert/JobInterfaces.h"

namespace konwpl::cli {

// Who answers which Yes/No question. An option answers the questions whose Yes gives the consent
// it names (the Consent of their topic's row in kDialogForms); a question that no option answers
// is asked on the terminal when standard input is one and --yes was not given (a script that
// says --yes wants no questions), and is answered No otherwise.
struct AnswerPolicy {
    bool yes = false;            // --yes: Consent::Routine (the overwrite and size questions)
    bool no = false;             // --no: every question
    bool replaceBackup = false;  // --replace-backup: Consent::GiveUpBackup
    bool force = false;          // --force: Consent::Doubt and Consent::ReadOnly
    bool terminal = false;       // standard input is a terminal
};

class TerminalDialog : public UserDialog {
public:
    // `in` is read for the user's answers only; everything goes to `out`.
    TerminalDialog(AnswerPolicy policy, std::istream& in, std::ostream& out)
        : policy_(policy), in_(in), out_(out) {}

    DialogAnswer Ask(const std::string& text, const std::string& caption, DialogIcon icon,
                     DialogButtons buttons, DialogTopic topic) override;

private:
    DialogAnswer ReadAnswer();

    AnswerPolicy policy_;
    std::istream& in_;
    std::ostream& out_;
};

// What a typed line answers: y, yes, t, tak for Yes, n, no, nie for No, in any letter case and
// with spaces around; anything else is no answer.
enum class TypedAnswer { Yes, No, Unclear };
TypedAnswer ParseTypedAnswer(const std::string& line);

}  // namespace konwpl::cli
