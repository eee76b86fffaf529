// Holds a file open, as another Windows program may, without leave to delete
// or rename it, until its standard input ends: the end-to-end tests replace
// a file so held. Says "open" once it holds it.
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fputs("Usage: hold_open FILE\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    (void)std::puts("open");
    (void)std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    (void)CloseHandle(file);
    return 0;
}
