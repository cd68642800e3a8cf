/*
 * Helpers shared by the tests. TempDir makes a fresh folder and removes it, and everything in it,
 * when the object is destroyed. RunCommand and RunProgram run commands and programs on Windows and
 * POSIX; RunProgram redirects their streams to files. Other helpers write and read whole files as
 * bytes and list a folder's names in sorted order. ScriptedDialog records each question it is
 * asked and answers it from a queue that the test fills in advance.
 */
#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "convert/Questions.h"

namespace konwpl::testing {

namespace fs = std::filesystem;

// Tries up to 100 random names; create_directory returns false when a folder by that name already
// exists, so a clash moves on to the next number, and only a folder this object made is ever
// removed.
TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string number = std::to_string(random());
        fs::path candidate =
            fs::temp_directory_path() / (u8"konwpl-test " + std::u8string(kPolishFolderName) +
                                         u8" " + std::u8string(number.begin(), number.end()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Errors go into error codes rather than being thrown, since a destructor must not throw; a folder
// that cannot be removed is left behind silently.
TempDir::~TempDir() {
    std::error_code ignored;
#ifdef _WIN32
    // Windows deletes no file that bears the read-only attribute.
    for (fs::recursive_directory_iterator it(path_, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        // An error on one entry is ignored so that the walk goes on to the rest.
        std::error_code unchanged;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, unchanged);
    }
#endif
    fs::remove_all(path_, ignored);
}

// On Windows a path starting with "/" is put on drive Z and every slash becomes a backslash, e.g.
// "/tmp/a" becomes "Z:\tmp\a"; elsewhere the path comes back unchanged.
std::string BuildMachinePath(std::string path) {
#ifdef _WIN32
    if (!path.empty() && path.front() == '/') {
        path = "Z:" + path;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

#ifdef _WIN32
namespace {

// Converts UTF-8 text in two calls: the first gives the length in wide characters and sizes the
// string, the second fills it.
std::wstring Wide(const std::string& text) {
    const int length = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

}  // namespace
#endif

// Returns the command's exit status; on POSIX a command that did not exit normally, such as one
// killed by a signal, gives -1.
int RunCommand(const std::string& command) {
#ifdef _WIN32
    // cmd /c strips one pair of quotes around the whole line.
    return _wsystem(Wide('"' + command + '"').c_str());
#else
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

#ifdef _WIN32
namespace {

// One argument as the C runtime's command-line parser splits it back: in quotes, a quote
// escaped, and the backslashes before a quote (or before the closing one) doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

// An empty path opens NUL, so the child reads nothing or its output is thrown away. The handle is
// inheritable, so CreateProcessW, called with inheritance on, passes it to the child.
HANDLE Inherited(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE handle =
        CreateFileW(path.empty() ? L"NUL" : path.c_str(), access,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open a redirected stream of a program");
    }
    return handle;
}

}  // namespace

int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& in,
               const fs::path& out, const fs::path& err) {
    std::wstring line = Quoted(program.wstring());
    for (const std::string& arg : args) {
        line += L' ' + Quoted(Wide(arg));
    }
    const HANDLE input = Inherited(in, GENERIC_READ, OPEN_EXISTING);
    const HANDLE output = Inherited(out, GENERIC_WRITE, CREATE_ALWAYS);
    // When err and out are one path, both streams share one handle; two CREATE_ALWAYS handles
    // would each write from the start and overwrite each other's text.
    const HANDLE errors = err == out ? output : Inherited(err, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // The parent closes its copies whether or not the start succeeded, so no handle leaks and the
    // child holds the only open ones.
    CloseHandle(input);
    CloseHandle(output);
    if (errors != output) {
        CloseHandle(errors);
    }
    if (!started) {
        throw std::runtime_error("cannot start " + program.string() + ", error " +
                                 std::to_string(GetLastError()));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(status);
}
#else
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& in,
               const fs::path& out, const fs::path& err) {
    // argv points into the strings of `words`, which must stay alive until execv.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Runs only in the child. If a stream cannot be opened or redirected, the child exits with
        // 127, the same status as a failed execv, so the caller sees either failure as exit code
        // 127.
        const int input = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors =
            err == out ? output : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || errors < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(errors, 2) < 0) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int raw = 0;
    // A failed fork or wait throws; a child that did not exit normally gives -1.
    if (child < 0 || waitpid(child, &raw, 0) != child) {
        throw std::runtime_error("cannot run " + program.string());
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

// Creates or truncates the file. One check of the stream covers both a failed open and a failed
// write.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // Reads the stream buffer directly in binary mode, so every byte is kept, whitespace included;
    // an empty file gives empty bytes.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    // Lists only the folder's own entries, not what is inside its subfolders; hidden files are
    // included.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so tests can compare listings whatever order the file system returns them in.
    std::sort(names.begin(), names.end());
    return names;
}

// Records the question first, then throws if its caption, icon or buttons differ from its topic's
// form. An OK-only question is answered Ok, and a declined topic always gets No. Any other
// question takes the next queued answer, or the fallback once the queue is empty.
DialogAnswer ScriptedDialog::Ask(const std::string& text, const std::string& caption,
                                 DialogIcon icon, DialogButtons buttons, DialogTopic topic) {
    asked.push_back({text, caption, icon, buttons, topic});
    const DialogForm& form = FormOf(topic);
    if (caption != form.caption || icon != form.icon || buttons != form.buttons) {
        throw std::logic_error("asked \"" + text + "\" in another form than its topic's");
    }
    if (buttons == DialogButtons::Ok) {
        return DialogAnswer::Ok;
    }
    if (std::find(declined_.begin(), declined_.end(), topic) != declined_.end()) {
        return DialogAnswer::No;
    }
    if (answers_.empty()) {
        return fallback_;
    }
    const DialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace konwpl::testing
