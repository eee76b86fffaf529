// The output file module's system calls on POSIX systems.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "output_file_system.h"

namespace polyxy::system {

namespace {

// The name of the file that a signal removes, or null: the name held by the
// output_file, which stays as it is while this points to it. The handler
// reads this and the characters it points to, which are all in place before
// it is set, and nothing else of the program's.
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler must not wait for a lock");

// Every signal whose default action ends the program and that another
// program, the terminal or a limit can send; as a system's sort handles them.
constexpr int interruptions[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

sigset_t interruption_set()
{
    sigset_t set;
    (void)::sigemptyset(&set);
    for (const int signal_number : interruptions) {
        (void)::sigaddset(&set, signal_number);
    }
    return set;
}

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

int hold_depth = 0;
sigset_t mask_before_hold;

}  // namespace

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

int open_to_read(const char* name)
{
    return ::open(name, O_RDONLY | O_CLOEXEC);
}

int close_descriptor(int fd)
{
    return ::close(fd);
}

int remove_file(const char* name)
{
    return ::unlink(name);
}

bool empty(int fd)
{
    return ::ftruncate(fd, 0) == 0;
}

std::size_t folder_length(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Read link by link, as the system follows them: a relative link from the
// folder that holds it, which the system resolves from where that folder
// really is.
std::string link_target(const std::string& name)
{
    std::string path = name;
    // As many as the system follows before it gives ELOOP.
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        // No link holds more than a path, whatever length the system gives
        // (some give none).
        char link_text[PATH_MAX];
        const ssize_t size = ::readlink(path.c_str(), link_text, sizeof link_text);
        if (size < 0 || static_cast<std::size_t>(size) >= sizeof link_text) {
            return std::string();  // gone while read, or longer than a path
        }
        const std::string leads_to(link_text, static_cast<std::size_t>(size));
        path =
            leads_to.starts_with('/') ? leads_to : path.substr(0, folder_length(path)) + leads_to;
    }
    return std::string();
}

found what_is_at(const std::string& name)
{
    struct stat info;
    if (::stat(name.c_str(), &info) == 0) {
        return S_ISREG(info.st_mode) ? found::regular_file : found::other;
    }
    return errno == ENOENT || errno == ENOTDIR ? found::nothing : found::other;
}

std::size_t longest_name(const std::string& folder)
{
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

std::string temporary_folder()
{
    const char* const folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/";
}

bool take_owner_and_mode(int new_fd, int old_fd)
{
    struct stat old_file;
    if (::fstat(old_fd, &old_file) != 0) {
        return false;
    }
    // The owner first: a change of owner clears the set-ID bits. Root may
    // give any; a user the groups of its own; a refusal leaves the copy to
    // keep them.
    const bool owned = ::fchown(new_fd, old_file.st_uid, old_file.st_gid) == 0;
    // A file system without permission bits refuses them; the output is
    // written all the same.
    (void)::fchmod(new_fd, old_file.st_mode & 07777);
    struct stat new_file;
    return owned && ::fstat(new_fd, &new_file) == 0 && old_file.st_nlink == 1 &&
           new_file.st_uid == old_file.st_uid && new_file.st_gid == old_file.st_gid &&
           (new_file.st_mode & 07777) == (old_file.st_mode & 07777);
}

int rename_file(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A sticky folder refuses to replace another user's file; another file
// system, one from elsewhere.
bool refused(int reason)
{
    return reason == EPERM || reason == EACCES || reason == EXDEV;
}

void handle_interruptions()
{
    struct sigaction action = {};
    action.sa_handler = remove_new_file_and_end;
    action.sa_mask = interruption_set();
    for (const int signal_number : interruptions) {
        struct sigaction previous = {};
        if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            (void)::sigaction(signal_number, &action, nullptr);
        }
    }
}

void hold_interruptions()
{
    if (hold_depth++ == 0) {
        const sigset_t held = interruption_set();
        (void)::sigprocmask(SIG_BLOCK, &held, &mask_before_hold);
    }
}

void release_interruptions()
{
    if (--hold_depth == 0) {
        (void)::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
    }
}

void remove_on_interruption(const char* name, int /*fd*/)
{
    file_to_remove.store(name);
}

}  // namespace polyxy::system
