#include "cli/Terminal.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
// After windows.h, which shellapi.h needs.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#else
#include <unistd.h>
#endif

namespace konwpl::cli {

namespace {

// Set by the handler on whichever thread the signal reaches (a conversion reads and writes on
// threads of its own), read by the one that runs the batch: an atomic that takes no lock, which
// a signal handler may touch.
std::atomic<int> gStopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

// The arguments as UTF-8 texts (see Utf8Arguments).
std::vector<std::string> ArgumentTexts(int argc, char** argv);

}  // namespace

int StopSignal() {
    return gStopSignal;
}

Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(ArgumentTexts(argc, argv)) {
    for (std::string& text : texts_) {
        pointers_.push_back(text.data());
    }
    pointers_.push_back(nullptr);
}

std::size_t WholeConsoleText(std::string_view text) {
    // A control sequence cut short: its escape, or its escape and bracket.
    for (const std::string_view start : {kEraseLineEnd.substr(0, 2), kEraseLineEnd.substr(0, 1)}) {
        if (text.ends_with(start)) {
            return text.size() - start.size();
        }
    }
    // The last character's first byte is one of the last four; a stray continuation byte has
    // none there and goes as it is.
    const std::size_t size = text.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = (byte >> 5) == 0x6    ? 2
                                   : (byte >> 4) == 0xE  ? 3
                                   : (byte >> 3) == 0x1E ? 4
                                                         : 1;
        return length > back ? size - back : size;
    }
    return size;
}

#ifdef _WIN32

namespace {

HANDLE HandleOf(FILE* stream) {
    const int descriptor = _fileno(stream);
    return descriptor < 0 ? INVALID_HANDLE_VALUE
                          : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// _isatty is true for every character device, the NUL device included; only a console takes a
// console mode.
bool IsConsole(FILE* stream) {
    DWORD mode = 0;
    return _isatty(_fileno(stream)) != 0 && GetConsoleMode(HandleOf(stream), &mode) != 0;
}

void NoteSignal(int signal) {
    gStopSignal = signal;
    std::signal(signal, SIG_DFL);
}

std::string Utf8Of(const wchar_t* text) {
    const int wideLength = static_cast<int>(std::wcslen(text));
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// A stream's bytes (UTF-8) to a console, as UTF-16 through WriteConsoleW: what the console
// shows then depends on no code page. A character whose bytes are split between two writes
// waits for the rest of them. The progress line's "erase to the end of the line" is done here
// too, with the console's own calls: a console takes such control sequences only when asked
// to (and Wine's not at all).
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }

protected:
    int_type overflow(int_type c) override {
        if (Flush() != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Flush(); }

private:
    int Flush() {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        const std::size_t whole = WholeConsoleText(pending);
        bool written = true;
        std::string_view text = pending.substr(0, whole);
        for (std::size_t erase; written && (erase = text.find(kEraseLineEnd)) != text.npos;) {
            written = Write(text.substr(0, erase)) && EraseLineEnd();
            text.remove_prefix(erase + kEraseLineEnd.size());
        }
        written = written && Write(text);
        const std::size_t rest = pending.size() - whole;  // at most three bytes
        std::memmove(buffer_, pbase() + whole, rest);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(rest));
        return written ? 0 : -1;
    }

    bool Write(std::string_view text) {
        if (text.empty()) {
            return true;
        }
        const int length = static_cast<int>(text.size());
        const int wideLength = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
        for (std::size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (WriteConsoleW(console_, wide.data() + at, part, &written, nullptr) == 0 ||
                written == 0) {
                return false;
            }
            at += written;
        }
        return true;
    }

    // Blanks the line from the cursor to its end; the cursor stays.
    bool EraseLineEnd() {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(console_, &info) == 0) {
            return false;
        }
        const DWORD rest = static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X);
        DWORD done = 0;
        return FillConsoleOutputCharacterW(console_, L' ', rest, info.dwCursorPosition, &done) !=
                   0 &&
               FillConsoleOutputAttribute(console_, info.wAttributes, rest, info.dwCursorPosition,
                                          &done) != 0;
    }

    HANDLE console_;
    char buffer_[4096];
};

// The console streams as PrepareConsole set them up, put back as they were when the program
// ends (before the standard streams are flushed for the last time).
class ConsoleStreams {
public:
    void Take(std::ostream& stream, FILE* file) {
        if (!IsConsole(file)) {
            return;
        }
        stream.flush();
        auto buffer = std::make_unique<ConsoleBuffer>(HandleOf(file));
        taken_.push_back({&stream, stream.rdbuf(buffer.get()), std::move(buffer)});
    }

    ~ConsoleStreams() {
        for (Taken& taken : taken_) {
            taken.stream->flush();
            taken.stream->rdbuf(taken.original);
        }
    }

private:
    struct Taken {
        std::ostream* stream;
        std::streambuf* original;
        std::unique_ptr<ConsoleBuffer> buffer;
    };
    std::vector<Taken> taken_;
};

std::vector<std::string> ArgumentTexts(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        texts.push_back(Utf8Of(wide[i]));
    }
    LocalFree(wide);
    return texts;
}

}  // namespace

bool StandardInputIsTerminal() {
    return IsConsole(stdin);
}

bool StandardErrorIsTerminal() {
    return IsConsole(stderr);
}

void PrepareConsole() {
    static ConsoleStreams streams;
    streams.Take(std::cout, stdout);
    streams.Take(std::cerr, stderr);
}

void CatchStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGBREAK}) {
        std::signal(signal, NoteSignal);
    }
}

#else

namespace {

void NoteSignal(int signal) {
    gStopSignal = signal;
}

std::vector<std::string> ArgumentTexts(int argc, char** argv) {
    return {argv, argv + argc};
}

}  // namespace

bool StandardInputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

void PrepareConsole() {}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a question waiting for its answer on the terminal is let go. The handler
    // gives way to the default after the first signal, so a second one ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal closed: the run stops as at Ctrl+C, and its lock file goes with it.
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
}

#endif

}  // namespace konwpl::cli
