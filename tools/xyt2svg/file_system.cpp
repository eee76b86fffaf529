#include "file_system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform.h"

namespace xyt2svg {

namespace {

// New names are tried this many times before giving up: each is taken only
// by a file left behind by an earlier run of the same process number.
constexpr int name_attempts = 100;

// The name of the file that a signal removes, or null. The handler reads this
// and the characters it points to, which are all in place before it is set,
// and nothing else of the program's.
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler must not wait for a lock");
// The characters file_to_remove points to; changed only while it is null.
std::string name_to_remove;

#ifdef _WIN32

bool is_regular(int fd)
{
    struct _stat64 info;
    return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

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

std::FILE* open_stream(int fd)
{
    return ::_fdopen(fd, "w+b");
}

// The descriptor of the file a signal removes, as an open file cannot be
// removed. The handler runs in a thread of its own, which the console starts;
// the main thread's writes fail once it is closed, and the run ends anyway.
std::atomic<int> descriptor_to_close{-1};

extern "C" void remove_new_file_and_end(int signal_number)
{
    const char* const name = file_to_remove.exchange(nullptr);
    if (name != nullptr) {
        (void)::_close(descriptor_to_close.load());
        (void)::_unlink(name);
    }
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

void handle_interruptions()
{
    for (const int signal_number : {SIGINT, SIGBREAK, SIGTERM}) {
        if (std::signal(signal_number, remove_new_file_and_end) == SIG_IGN) {
            (void)std::signal(signal_number, SIG_IGN);
        }
    }
}

// Nothing to hold off: the handler runs in a thread of its own.
class interruptions_held {};

void remove_on_interruption(const std::string& name, int fd)
{
    name_to_remove = name;
    descriptor_to_close.store(fd);
    file_to_remove.store(name_to_remove.c_str());
}

// Windows replaces no read-only file, so a picture that is replaced has no
// permission worth copying.
void take_permissions(const std::string& /*model*/, int /*fd*/) {}

void close_descriptor(int fd)
{
    ::_close(fd);
}

int descriptor(std::FILE* file)
{
    return ::_fileno(file);
}

#else

bool is_regular(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool same_regular_file(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

std::FILE* open_stream(int fd)
{
    return ::fdopen(fd, "w+b");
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
// the handler, so that none comes between.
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
    name_to_remove = name;
    file_to_remove.store(name_to_remove.c_str());
}

void take_permissions(const std::string& model, int fd)
{
    struct stat info;
    if (::stat(model.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // A file system without permission bits refuses them; the picture is
        // written all the same.
        (void)::fchmod(fd, info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    }
}

void close_descriptor(int fd)
{
    ::close(fd);
}

int descriptor(std::FILE* file)
{
    return ::fileno(file);
}

#endif

bool same_regular_file(int a, int b)
{
    return is_regular(a) && is_regular(b) && polyxy::same_file(a, b);
}

std::FILE* create(const std::string& prefix, std::string& name, bool scratch)
{
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        name = prefix + std::to_string(process_number()) + "-" + std::to_string(attempt) + ".tmp";
        const int fd = open_new(name.c_str(), scratch);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return nullptr;
        }
        std::FILE* const file = open_stream(fd);
        if (file == nullptr) {
            close_descriptor(fd);
            (void)std::remove(name.c_str());
        }
        return file;
    }
    return nullptr;
}

}  // namespace

#ifdef _WIN32

void use_binary_standard_streams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool names_regular_file(const std::string& name, std::FILE* file)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    const bool same = same_regular_file(fd, descriptor(file));
    ::_close(fd);
    return same;
}

// A device such as NUL has no directory entry for _stat64 to find: it is
// told by what it is once open. A folder cannot be opened so.
bool names_device(const std::string& name)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    const bool device = !is_regular(fd);
    ::_close(fd);
    return device;
}

// Symbolic links need rights that few Windows users have; a name is taken as
// it is.
std::string link_target(const std::string& name)
{
    return name;
}

std::string temporary_folder()
{
    char folder[MAX_PATH + 1];
    const DWORD size = GetTempPathA(sizeof folder, folder);
    return size == 0 || size > MAX_PATH ? std::string(".\\") : std::string(folder, size);
}

bool replace_file(const std::string& from, const std::string& to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

void use_binary_standard_streams() {}

bool names_regular_file(const std::string& name, std::FILE* file)
{
    struct stat named;
    struct stat opened;
    return ::stat(name.c_str(), &named) == 0 && ::fstat(descriptor(file), &opened) == 0 &&
           same_regular_file(named, opened);
}

bool names_device(const std::string& name)
{
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

std::string link_target(const std::string& name)
{
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return name;
    }
    char* const resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) {
        return name;  // a link to nowhere, replaced by the picture
    }
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string temporary_folder()
{
    const char* const folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/";
}

// rename replaces the file at `to` in one step.
bool replace_file(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

bool is_regular(std::FILE* file)
{
    return is_regular(descriptor(file));
}

bool same_regular_file(std::FILE* a, std::FILE* b)
{
    return same_regular_file(descriptor(a), descriptor(b));
}

std::FILE* create_new_file(const std::string& prefix, const std::string& model, std::string& name)
{
    static bool handled = false;
    [[maybe_unused]] const interruptions_held held;
    if (!handled) {
        handle_interruptions();
        handled = true;
    }
    std::FILE* const file = create(prefix, name, false);
    if (file != nullptr) {
        take_permissions(model, descriptor(file));
        remove_on_interruption(name, descriptor(file));
    }
    return file;
}

void forget_new_file()
{
    file_to_remove.store(nullptr);
}

std::FILE* create_scratch_file(const std::string& prefix)
{
    // Between its making and its unlinking, the file has a name that the
    // handler does not know: an interruption there would leave it behind.
    [[maybe_unused]] const interruptions_held held;
    std::string name;
    return create(prefix, name, true);
}

}  // namespace xyt2svg
