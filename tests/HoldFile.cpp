// Another program that has a file open, for the Windows tests (as KV720 keeps its data files
// open while it runs, sharing them for reading and writing):
//   HoldFile hold FILE   opens FILE for writing, prints "held", and keeps it open until its
//                        standard input ends
//   HoldFile try FILE    opens FILE for writing and closes it again: exit status 0 when it
//                        could, 3 when another program holds it so that it may not
// FILE is taken from the wide command line, so that its Polish letters name the file.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr || count != 3) {
        std::fputs("usage: HoldFile hold|try FILE\n", stderr);
        return 2;
    }
    const HANDLE file =
        CreateFileW(args[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION ? 3 : 4;
    }
    if (std::wcscmp(args[1], L"hold") == 0) {
        std::puts("held");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    CloseHandle(file);
    return 0;
}
