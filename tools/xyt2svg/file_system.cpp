#include "file_system.h"

#include <cerrno>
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

std::FILE* create_new_file(const std::string& prefix, std::string& name)
{
    return create(prefix, name, false);
}

std::FILE* create_scratch_file(const std::string& prefix)
{
    std::string name;
    return create(prefix, name, true);
}

}  // namespace xyt2svg
