// Small fixtures shared by the core's tests: a temporary folder, whole-file reads and writes,
// a scripted UserDialog and a fixed-encoding ConvertText.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "charset/PlLetters.h"
#include "convert/FilePlan.h"
#include "convert/JobInterfaces.h"
#include "convert/files/AtomicWrite.h"
#include "convert/files/FileFacts.h"

namespace konwpl::testing {

using Bytes = std::vector<std::uint8_t>;

// The letters that every folder a test makes carries in its name, so that a path which loses
// them on the way (read in another encoding than UTF-8, or in an ANSI code page on Windows)
// names no file and the test fails: all eighteen Polish letters, and a space.
inline constexpr char8_t kPolishFolderName[] = u8"zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ";

// A fresh folder under the system's temporary folder, its name holding kPolishFolderName,
// removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// A path of the build machine as a program of the build sees it: as it stands natively; under
// Wine, which shows / as drive Z:, with that drive and backslashes.
std::string BuildMachinePath(std::string path);

// A path in UTF-8, as a program's argument is given.
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Runs a command line (UTF-8) as the system's shell runs it, and returns the program's exit
// status. On Windows the line goes to cmd.exe in UTF-16, so that names with Polish letters reach
// the program as typed.
int RunCommand(const std::string& command);

// Runs `program` with `args` (UTF-8) and no shell between: its standard input read from `in`
// (nothing when empty), its output written to `out` and its errors to `err` (one file when they
// are the same path). Returns the program's exit status. Windows' cmd.exe, under Wine, now and
// then fails to start a program that is there; a test that only runs a program goes this way.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& in, const std::filesystem::path& out,
               const std::filesystem::path& err);

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);
Bytes BytesOf(std::string_view text);
// The names of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// One question as the dialog saw it.
struct Question {
    std::string text;
    std::string caption;
    DialogIcon icon;
    DialogButtons buttons;
    DialogTopic topic;
};

// Answers from a script, in order; once the script is spent, OK boxes get OK and questions
// get `fallback`, except those about `declined` topics, which get No. Every question is
// recorded; one asked in another form than its topic's row of kDialogForms raises
// std::logic_error.
class ScriptedDialog : public UserDialog {
public:
    explicit ScriptedDialog(std::deque<DialogAnswer> answers = {},
                            DialogAnswer fallback = DialogAnswer::Yes,
                            std::vector<DialogTopic> declined = {})
        : answers_(std::move(answers)), fallback_(fallback), declined_(std::move(declined)) {}

    DialogAnswer Ask(const std::string& text, const std::string& caption, DialogIcon icon,
                     DialogButtons buttons, DialogTopic topic) override;

    std::vector<Question> asked;

private:
    std::deque<DialogAnswer> answers_;
    DialogAnswer fallback_;
    std::vector<DialogTopic> declined_;
};

// Converts with one fixed pair of encodings and counts the text values converted.
class FixedConvertText : public FixedConversion {
public:
    using FixedConversion::FixedConversion;
    void Convert(std::span<std::uint8_t> text) override {
        ++calls;
        FixedConversion::Convert(text);
    }
    void Convert(TextValues texts) override {
        calls += static_cast<int>(texts.size());
        FixedConversion::Convert(texts);
    }
    int calls = 0;  // text values
};

// A plan that writes `source`, opened, to `destination`, another file.
inline FilePlan PlanInto(const std::filesystem::path& source,
                         const std::filesystem::path& destination) {
    FilePlan plan;
    plan.source = source;
    plan.destination = destination;
    OpenSource(plan);
    return plan;
}

// What the batch driver hands an operation once its questions are answered: the plan for `name`
// from `sourceDir` into `destDir`, with the source's facts, and the destination's lock.
struct LockedPlan {
    LockedPlan(const std::filesystem::path& name, const std::filesystem::path& sourceDir,
               const std::filesystem::path& destDir)
        : plan(PrepareFiles(name, sourceDir, destDir)), lock(plan.destination) {
        OpenSource(plan);
    }

    FilePlan plan;
    DestinationLock lock;
};

}  // namespace konwpl::testing
