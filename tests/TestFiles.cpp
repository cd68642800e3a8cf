#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "convert/Questions.h"

namespace konwpl::testing {

namespace fs = std::filesystem;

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

TempDir::~TempDir() {
    std::error_code ignored;
#ifdef _WIN32
    // Windows deletes no file that bears the read-only attribute.
    for (fs::recursive_directory_iterator it(path_, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        std::error_code unchanged;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, unchanged);
    }
#endif
    fs::remove_all(path_, ignored);
}

std::string BuildMachinePath(std::string path) {
#ifdef _WIN32
    if (!path.empty() && path.front() == '/') {
        path = "Z:" + path;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
#endif
    return path;
}

int RunCommand(const std::string& command) {
#ifdef _WIN32
    // cmd /c strips one pair of quotes around the whole line.
    const std::string line = '"' + command + '"';
    const int length = static_cast<int>(line.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, line.data(), length, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    return _wsystem(wide.c_str());
#else
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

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
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
