// How the main window follows a batch that runs on its own thread of control: the batch runs
// inside a button's click, and the window lives on through the progress calls. Between two
// blocks the events waiting are handled, so that the window repaints and the progress window
// answers; the input meant for the main window is dropped meanwhile, so that no button starts
// a second batch inside the first, and none waits to start one after it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

#include "convert/JobInterfaces.h"

class QWidget;
class Tfrm_Postep;

namespace konwpl {

// Keeps the wait cursor up while a batch (or a folder's plan, conversion or undo) runs.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Drops the mouse and keyboard input meant for one window, and its close requests, for as long
// as it lives. At its end it handles, and so drops, whatever input came in meanwhile.
class InputGuard : public QObject {
public:
    explicit InputGuard(QWidget* window);
    ~InputGuard() override;
    InputGuard(const InputGuard&) = delete;
    InputGuard& operator=(const InputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

// BatchProgress for the window: shows the progress window once the batch has taken more than
// half a second of work (time spent answering a question does not count), keeps it current,
// stops the batch when the user asks, and keeps what became of each file for the report.
class WindowProgress : public BatchProgress {
public:
    static constexpr int kShowAfterMs = 500;

    WindowProgress(QWidget* window, Tfrm_Postep* progressWindow);
    ~WindowProgress() override;
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;

    void FileStarted(std::size_t index, std::size_t count, const std::filesystem::path& source,
                     std::uint64_t bytes) override;
    bool KeepGoing(std::uint64_t done) override;
    void FileDone(const FileReport& report) override;

    // A question is on the screen from now until Resume: its time is not the batch's.
    void Pause();
    void Resume();

    // The files handled so far, as FileDone reported them.
    const std::vector<FileReport>& Handled() const { return handled_; }
    // The file begun and not yet done: the one a stop or a failure came in.
    const std::optional<std::filesystem::path>& Unfinished() const { return unfinished_; }
    // How many files the batch has, as its first FileStarted said.
    const std::optional<std::size_t>& Count() const { return count_; }
    // Whether the progress window has been shown during this batch.
    bool Shown() const { return shown_; }
    // Hides the progress window, if shown; the batch has ended.
    void Close();

private:
    // Shows the progress window once the batch has run long enough, and lets the events
    // waiting be handled (not more often than every few milliseconds).
    void Breathe();

    InputGuard guard_;
    QPointer<Tfrm_Postep> window_;
    QElapsedTimer clock_;
    qint64 pausedMs_ = 0;
    QElapsedTimer pause_;
    QElapsedTimer sinceEvents_;
    bool shown_ = false;
    bool open_ = false;
    std::vector<FileReport> handled_;
    std::optional<std::filesystem::path> unfinished_;
    std::optional<std::size_t> count_;
};

}  // namespace konwpl
