// The output file module's system calls on Windows.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>
#include <windows.h>

#include "output_file_system.h"

namespace polyxy::system {

namespace fs = std::filesystem;

namespace {

// The system reads a name given to _open in the ANSI code page; a char name
// given to a wide function is converted the same way, so that both lead to
// one file when it holds other than ASCII.
std::wstring wide(const std::string& name)
{
    const int length = static_cast<int>(name.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, name.data(), length, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    (void)MultiByteToWideChar(CP_ACP, 0, name.data(), length, converted.data(), size);
    return converted;
}

// A device such as NUL, or NUL.xyt, has no directory entry for a status to
// find: it is told by what it is once open. A folder cannot be opened so.
bool opens_as_device(const std::string& name)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    struct _stat64 info;
    const bool device = ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG;
    ::_close(fd);
    return device;
}

// The name of the file that an interruption removes, or null, and its
// descriptor, as an open file cannot be removed. The handler runs in a
// thread of its own, which the console starts; the main thread's writes fail
// once the file is closed, and the run ends anyway.
std::atomic<const char*> file_to_remove{nullptr};
std::atomic<int> descriptor_to_close{-1};
// While above 0, the handler waits: the main thread is copying into the
// output, which must not be left cut.
std::atomic<int> hold_depth{0};

void remove_new_file()
{
    while (hold_depth.load() > 0) {
        Sleep(1);
    }
    const char* const name = file_to_remove.exchange(nullptr);
    if (name != nullptr) {
        (void)::_close(descriptor_to_close.load());
        (void)::_unlink(name);
    }
}

extern "C" void remove_new_file_and_end(int signal_number)
{
    remove_new_file();
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

// The console's closing, the user's logging off and the system's shutting
// down reach no signal handler: the process is ended once this returns.
// Ctrl-C and Ctrl-Break go on to the C library, which raises their signals.
BOOL WINAPI remove_new_file_on_closing(DWORD event)
{
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        remove_new_file();
    }
    return FALSE;
}

}  // namespace

int process_number()
{
    return ::_getpid();
}

// A scratch file is deleted by the system when its last descriptor closes.
int open_new(const char* name, bool scratch)
{
    const int flags = _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | (scratch ? _O_TEMPORARY : 0);
    return ::_open(name, flags, _S_IREAD | _S_IWRITE);
}

int open_to_write(const char* name)
{
    return ::_open(name, _O_WRONLY | _O_BINARY);
}

int open_to_read(const char* name)
{
    return ::_open(name, _O_RDONLY | _O_BINARY);
}

int close_descriptor(int fd)
{
    return ::_close(fd);
}

int remove_file(const char* name)
{
    return ::_unlink(name);
}

bool empty(int fd)
{
    return ::_chsize_s(fd, 0) == 0;
}

std::size_t folder_length(const std::string& name)
{
    const std::size_t separator = name.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// Symbolic links need rights that few Windows users have; a name is taken as
// it is.
std::string link_target(const std::string& name)
{
    return name;
}

found what_is_at(const std::string& name)
{
    std::error_code error;
    const fs::file_type type = fs::status(fs::path(wide(name)), error).type();
    if (type == fs::file_type::regular) {
        return found::regular_file;
    }
    if (type == fs::file_type::not_found && !opens_as_device(name)) {
        return found::nothing;
    }
    return found::other;
}

// The longest name component of the folder's volume, 255 on NTFS and FAT
// with long names; asked of the folder, open, as a volume's own name may be
// denied to the user.
std::size_t longest_name(const std::string& folder)
{
    const HANDLE opened = CreateFileW(wide(folder.empty() ? "." : folder).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD longest = 0;
    if (opened != INVALID_HANDLE_VALUE) {
        if (!GetVolumeInformationByHandleW(opened, nullptr, 0, nullptr, &longest, nullptr, nullptr,
                                           0)) {
            longest = 0;
        }
        (void)CloseHandle(opened);
    }
    return longest > 0 ? longest : 255;
}

std::string temporary_folder()
{
    char folder[MAX_PATH + 1];
    const DWORD size = GetTempPathA(sizeof folder, folder);
    return size == 0 || size > MAX_PATH ? std::string(".\\") : std::string(folder, size);
}

// Windows keeps no owner or mode that a rename would change but the
// read-only attribute, which the new file takes once written; its hard links
// are counted as on POSIX systems.
bool take_owner_and_mode(int new_fd, int old_fd)
{
    BY_HANDLE_FILE_INFORMATION old_file;
    const auto old_handle = reinterpret_cast<HANDLE>(::_get_osfhandle(old_fd));
    const auto new_handle = reinterpret_cast<HANDLE>(::_get_osfhandle(new_fd));
    FILE_BASIC_INFO basic = {};
    if (!GetFileInformationByHandle(old_handle, &old_file) ||
        !GetFileInformationByHandleEx(new_handle, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    // Times of 0 are left as they are; set, they would no longer follow the
    // writes.
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    basic.FileAttributes |= old_file.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    return SetFileInformationByHandle(new_handle, FileBasicInfo, &basic, sizeof basic) &&
           old_file.nNumberOfLinks == 1;
}

int rename_file(const std::string& from, const std::string& to)
{
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return 0;
    }
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    default: return EIO;
    }
}

// A file open elsewhere without leave to delete it, or a read-only one, is
// not replaced; a file on another volume is not moved.
bool refused(int reason)
{
    return reason == EACCES || reason == EXDEV;
}

void handle_interruptions()
{
    for (const int signal_number : {SIGINT, SIGBREAK, SIGTERM}) {
        if (std::signal(signal_number, remove_new_file_and_end) == SIG_IGN) {
            (void)std::signal(signal_number, SIG_IGN);
        }
    }
    (void)SetConsoleCtrlHandler(remove_new_file_on_closing, TRUE);
}

void hold_interruptions()
{
    hold_depth.fetch_add(1);
}

void release_interruptions()
{
    hold_depth.fetch_sub(1);
}

void remove_on_interruption(const char* name, int fd)
{
    descriptor_to_close.store(fd);
    file_to_remove.store(name);
}

}  // namespace polyxy::system
