#include "output_file.h"

#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform.h"

namespace polyxy {

namespace fs = std::filesystem;

namespace {

// New names are tried this many times before giving up: each is taken only
// by a file left behind by an earlier run of the same process number.
constexpr int name_attempts = 100;

// The name of the file that a signal removes, or null: the name held by the
// output_file, which stays as it is while this points to it. The handler
// reads this and the characters it points to, which are all in place before
// it is set, and nothing else of the program's.
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler must not wait for a lock");

#ifdef _WIN32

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

int close_descriptor(int fd)
{
    return ::_close(fd);
}

// The system reads a name given to _open in the ANSI code page; a char name
// given to std::filesystem would be read otherwise, and lead elsewhere when
// it holds other than ASCII.
fs::path file_path(const std::string& name)
{
    const int length = static_cast<int>(name.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, name.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    (void)MultiByteToWideChar(CP_ACP, 0, name.data(), length, wide.data(), size);
    return fs::path(wide);
}

// Symbolic links need rights that few Windows users have; a name is taken as
// it is.
std::string link_target(const std::string& name)
{
    return name;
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

// The descriptor of the file a signal removes, as an open file cannot be
// removed. The handler runs in a thread of its own, which the console starts;
// the main thread's writes fail once it is closed, and the run ends anyway.
std::atomic<int> descriptor_to_close{-1};

void remove_new_file()
{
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

void handle_interruptions()
{
    for (const int signal_number : {SIGINT, SIGBREAK, SIGTERM}) {
        if (std::signal(signal_number, remove_new_file_and_end) == SIG_IGN) {
            (void)std::signal(signal_number, SIG_IGN);
        }
    }
    (void)SetConsoleCtrlHandler(remove_new_file_on_closing, TRUE);
}

// Nothing to hold off: the handler runs in a thread of its own.
class interruptions_held {};

void remove_on_interruption(const std::string& name, int fd)
{
    descriptor_to_close.store(fd);
    file_to_remove.store(name.c_str());
}

int remove_file(const char* name)
{
    return ::_unlink(name);
}

#else

int process_number()
{
    return static_cast<int>(::getpid());
}

int open_new(const char* name, bool scratch)
{
    const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 && scratch) {
        (void)::unlink(name);  // the open file stays until it is closed
    }
    return fd;
}

int open_to_write(const char* name)
{
    return ::open(name, O_WRONLY | O_CLOEXEC);
}

int close_descriptor(int fd)
{
    return ::close(fd);
}

fs::path file_path(const std::string& name)
{
    return fs::path(name);
}

// Where a symbolic link leads in the end; empty for a link to nowhere, which
// is written in place, so that it stays a link, and for a target longer than
// PATH_MAX, written in place too. realpath, as std::filesystem::canonical
// would bind three functions of the C library at every start for it; into a
// buffer of known size, so that a build with _FORTIFY_SOURCE checks the call.
std::string link_target(const std::string& name)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(name, error))) {
        return name;
    }
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) == nullptr) {
        return std::string();
    }
    return std::string(resolved);
}

bool opens_as_device(const std::string& /*name*/)
{
    return false;  // a device has a status
}

constexpr int interruptions[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_new_file_and_end(int signal_number)
{
    const char* const name = file_to_remove.exchange(nullptr);
    if (name != nullptr) {
        (void)::unlink(name);
    }
    // Blocked while this handler runs, the signal raised again is taken once
    // it returns, by its default action: the program ends as the signal would
    // have ended it.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    (void)::sigemptyset(&action.sa_mask);
    (void)::sigaction(signal_number, &action, nullptr);
    (void)::raise(signal_number);
}

void handle_interruptions()
{
    struct sigaction action = {};
    action.sa_handler = remove_new_file_and_end;
    (void)::sigemptyset(&action.sa_mask);
    for (const int signal_number : interruptions) {
        (void)::sigaddset(&action.sa_mask, signal_number);
    }
    for (const int signal_number : interruptions) {
        struct sigaction previous = {};
        if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            (void)::sigaction(signal_number, &action, nullptr);
        }
    }
}

// Holds the interruptions off while a new file is made and its name set for
// the handler, or unlinked, so that none comes between.
class interruptions_held {
public:
    interruptions_held()
    {
        sigset_t held;
        (void)::sigemptyset(&held);
        for (const int signal_number : interruptions) {
            (void)::sigaddset(&held, signal_number);
        }
        (void)::sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    interruptions_held(const interruptions_held&) = delete;
    interruptions_held& operator=(const interruptions_held&) = delete;
    ~interruptions_held() { (void)::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_{};
};

void remove_on_interruption(const std::string& name, int /*fd*/)
{
    file_to_remove.store(name.c_str());
}

int remove_file(const char* name)
{
    return ::unlink(name);
}

#endif

enum class found { nothing, regular_file, other };

// What `name` holds. A name whose status cannot be told is taken as other:
// it is written in place, and opening it there tells what is wrong.
found what_is_at(const std::string& name)
{
    std::error_code error;
    const fs::file_type type = fs::status(file_path(name), error).type();
    if (type == fs::file_type::regular) {
        return found::regular_file;
    }
    if (type == fs::file_type::not_found && !opens_as_device(name)) {
        return found::nothing;
    }
    return found::other;
}

void forget_new_file()
{
    file_to_remove.store(nullptr);
}

}  // namespace

int create_new_file(const std::string& prefix, std::string& name, bool scratch)
{
    // Between the making of a scratch file and its unlinking, the file has a
    // name that no handler knows: an interruption there would leave it behind.
    [[maybe_unused]] const interruptions_held held;
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        name = prefix + std::to_string(process_number()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = open_new(name.c_str(), scratch);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

output_file::~output_file()
{
    if (!new_name_.empty()) {
        (void)remove_file(new_name_.c_str());
    }
    forget_new_file();
}

output_plan output_file::begin(const std::string& name, int input_fd)
{
    target_ = link_target(name);
    if (target_.empty()) {
        return output_plan::in_place;
    }
    const found what = what_is_at(target_);
    if (what == found::other) {
        return output_plan::in_place;
    }
    replacing_ = what == found::regular_file;
    if (replacing_) {
        // Opened, not looked at: whether the user may write a file is the
        // system's to say, for root, for access lists, for a file system
        // mounted read-only.
        const int probe = open_to_write(target_.c_str());
        if (probe < 0) {
            return output_plan::unwritable;
        }
        const bool is_input = same_file(probe, input_fd);
        (void)close_descriptor(probe);
        if (is_input) {
            return output_plan::is_input;
        }
    }

    [[maybe_unused]] const interruptions_held held;
    static bool handled = false;
    if (!handled) {
        handle_interruptions();
        handled = true;
    }
    fd_ = create_new_file(target_ + ".", new_name_, false);
    if (fd_ < 0) {
        new_name_.clear();
        return output_plan::in_place;
    }
    if (replacing_) {
        // A file system without permission bits refuses them; the output is
        // written all the same.
        std::error_code error;
        const fs::perms bits = fs::status(file_path(target_), error).permissions();
        if (!error) {
            fs::permissions(file_path(new_name_), bits & fs::perms::all, error);
        }
    }
    remove_on_interruption(new_name_, fd_);
    return output_plan::beside;
}

bool output_file::put_in_place()
{
    std::error_code error;
    fs::rename(file_path(new_name_), file_path(target_), error);
    if (error) {
        const int reason = error.default_error_condition().value();
        (void)remove_file(new_name_.c_str());
        forget_new_file();
        new_name_.clear();
        errno = reason;
        return false;
    }
    forget_new_file();
    new_name_.clear();
    return true;
}

}  // namespace polyxy
