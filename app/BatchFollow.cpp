/*
 * Keeps the main window deaf to input while a batch runs inside one of its clicks. WindowProgress
 * owns an InputGuard that filters every event of the application, and each progress call runs
 * Breathe, which shows the progress window after the threshold and pumps pending events. The arrow
 * cursor that Breathe pushes is popped once, by Close.
 */
#include "app/BatchFollow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include "app/Unit_Postep.h"

namespace konwpl {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

namespace {

constexpr int kEventsEveryMs = 30;

// Mouse moves and hover are not in this list, so tooltips and highlighting still reach the guarded
// window.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The filter is installed on the application, so it sees every object's events; eventFilter
// narrows them to the one window.
InputGuard::InputGuard(QWidget* window) : window_(window) {
    QApplication::instance()->installEventFilter(this);
}

InputGuard::~InputGuard() {
    // Clicks and keys made during the batch may still wait in the queue: they are handled now,
    // while this filter drops them, rather than start something once the batch is over.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    QApplication::instance()->removeEventFilter(this);
}

bool InputGuard::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Widgets of other windows, such as the progress window with its stop button, pass untouched.
    if (widget == nullptr || widget->window() != window_) {
        return false;
    }
    if (event->type() == QEvent::Close) {
        event->ignore();  // the program does not end in the middle of a batch
        return true;
    }
    if (IsInput(event->type())) {
        // A key that the window does not take must not become a shortcut either.
        event->accept();
        return true;
    }
    return false;
}

WindowProgress::WindowProgress(QWidget* window, Tfrm_Postep* progressWindow)
    : guard_(window), window_(progressWindow) {
    clock_.start();
    sinceEvents_.start();
    if (window_) {
        window_->Reset();
    }
}

WindowProgress::~WindowProgress() {
    Close();
}

void WindowProgress::FileStarted(std::size_t index, std::size_t count,
                                 const std::filesystem::path& source, std::uint64_t bytes) {
    unfinished_ = source;
    count_ = count;
    if (window_) {
        window_->ShowFile(index, count, QString::fromStdU16String(source.filename().u16string()),
                          bytes);
    }
    Breathe();
}

// Returns false only when the progress window still exists and its stop was asked; with no window
// the batch always goes on.
bool WindowProgress::KeepGoing(std::uint64_t done) {
    if (window_) {
        window_->ShowDone(done);
    }
    Breathe();
    return !(window_ && window_->StopAsked());
}

void WindowProgress::FileDone(const FileReport& report) {
    handled_.push_back(report);
    unfinished_.reset();
    Breathe();
}

void WindowProgress::Pause() {
    pause_.start();
}

void WindowProgress::Resume() {
    // Without a preceding Pause nothing is added, so a second Resume adds nothing.
    if (pause_.isValid()) {
        pausedMs_ += pause_.elapsed();
        pause_.invalidate();
    }
}

void WindowProgress::Close() {
    // open_ makes sure the arrow pushed in Breathe is popped exactly once, even though the
    // destructor calls Close again.
    if (open_) {
        open_ = false;
        if (window_) {
            window_->hide();
        }
        QApplication::restoreOverrideCursor();
    }
}

void WindowProgress::Breathe() {
    if (!window_) {
        return;
    }
    // Paused time is taken off: 800 ms on the clock with 400 ms of questions gives 400, still
    // under 500, so the window stays hidden.
    if (!shown_ && clock_.elapsed() - pausedMs_ > kShowAfterMs) {
        shown_ = open_ = true;
        // The arrow over the progress window, whose button works.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        window_->show();
        window_->raise();
        window_->activateWindow();
        QApplication::processEvents();
        sinceEvents_.restart();
    }
    // Events are pumped at most once every 30 ms, and only once the window is shown, so a short
    // batch never yields.
    if (shown_ && sinceEvents_.elapsed() >= kEventsEveryMs) {
        QApplication::processEvents();
        sinceEvents_.restart();
    }
}

}  // namespace konwpl
