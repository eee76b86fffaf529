#include "output_file.h"

#include <cerrno>
#include <vector>

#include "output_file_system.h"
#include "platform.h"

namespace polyxy {

namespace {

// New names are tried this many times before giving up: each is taken only
// by a file left behind by an earlier run of the same process number.
constexpr int name_attempts = 100;

// The length of the part of a new file's name that is no stem's, with room
// for every counter: ".", the process number, "-99.tmp".
std::size_t end_length(const std::string& number)
{
    return 1 + number.size() + 7;
}

class interruptions_held {
public:
    interruptions_held() { system::hold_interruptions(); }
    ~interruptions_held() { system::release_interruptions(); }
    interruptions_held(const interruptions_held&) = delete;
    interruptions_held& operator=(const interruptions_held&) = delete;
};

// Copies all of the file open as `from` into the one open as `to`, and
// closes both; false, errno set, when a read, a write or a close fails.
bool copy_bytes(int from, int to)
{
    file_source source(from);
    file_sink sink(to);
    std::vector<unsigned char> block(std::size_t{1} << 20);
    int reason = 0;
    errno = 0;
    for (;;) {
        const long got = source.read(block.data(), block.size());
        if (got == 0) {
            break;
        }
        if (got < 0 || !sink.write(block.data(), static_cast<std::size_t>(got))) {
            reason = errno == 0 ? EIO : errno;
            break;
        }
    }
    (void)source.close();
    if (sink.close() != 0 && reason == 0) {
        reason = errno;
    }
    errno = reason;
    return reason == 0;
}

}  // namespace

int create_new_file(const std::string& folder, const std::string& stem, std::string& name,
                    bool scratch)
{
    // Between the making of a scratch file and its unlinking, the file has a
    // name that no handler knows: an interruption there would leave it behind.
    const interruptions_held held;
    const std::string number = std::to_string(system::process_number());
    const std::size_t longest = system::longest_name(folder);
    const std::size_t room = longest > end_length(number) ? longest - end_length(number) : 1;
    const std::string cut = stem.substr(0, room);
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        name = folder + cut + "." + number + "-" + std::to_string(attempt) + ".tmp";
        const int fd = system::open_new(name.c_str(), scratch);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

std::string temporary_folder()
{
    return system::temporary_folder();
}

output_file::~output_file()
{
    if (!new_name_.empty()) {
        (void)system::remove_file(new_name_.c_str());
    }
    system::remove_on_interruption(nullptr, -1);
}

void output_file::forget()
{
    system::remove_on_interruption(nullptr, -1);
    new_name_.clear();
}

output_plan output_file::begin(const std::string& name, int input_fd)
{
    target_ = system::link_target(name);
    if (target_.empty()) {
        return output_plan::in_place;
    }
    const system::found what = system::what_is_at(target_);
    if (what == system::found::other) {
        return output_plan::in_place;
    }
    replacing_ = what == system::found::regular_file;
    // Opened, not looked at: whether the user may write a file is the
    // system's to say, for root, for access lists, for a file system mounted
    // read-only.
    const int probe = replacing_ ? system::open_to_write(target_.c_str()) : -1;
    if (replacing_) {
        if (probe < 0) {
            return output_plan::unwritable;
        }
        if (same_file(probe, input_fd)) {
            (void)system::close_descriptor(probe);
            return output_plan::is_input;
        }
    }

    const interruptions_held held;
    static bool handled = false;
    if (!handled) {
        system::handle_interruptions();
        handled = true;
    }
    const std::size_t folder_length = system::folder_length(target_);
    folder_ = target_.substr(0, folder_length);
    stem_ = target_.substr(folder_length);
    fd_ = create_new_file(folder_, stem_, new_name_, false);
    if (fd_ < 0 && replacing_) {
        // A folder the user may not write, holding a file the user may.
        const int reason = errno;
        folder_ = system::temporary_folder();
        fd_ = create_new_file(folder_, stem_, new_name_, false);
        by_copy_ = true;
        if (fd_ < 0) {
            errno = reason;
        }
    }
    if (fd_ < 0) {
        const int reason = errno;
        new_name_.clear();
        if (probe >= 0) {
            (void)system::close_descriptor(probe);
        }
        errno = reason;
        // A new name: opening it in place tells what is wrong.
        return replacing_ ? output_plan::unwritable : output_plan::in_place;
    }
    if (replacing_) {
        by_copy_ = !system::take_owner_and_mode(fd_, probe) || by_copy_;
        (void)system::close_descriptor(probe);
    }
    system::remove_on_interruption(new_name_.c_str(), fd_);
    return output_plan::beside;
}

bool output_file::put_in_place()
{
    if (!by_copy_) {
        const int reason = system::rename_file(new_name_, target_);
        if (reason == 0) {
            forget();
            return true;
        }
        if (!system::refused(reason)) {
            (void)system::remove_file(new_name_.c_str());
            forget();
            errno = reason;
            return false;
        }
    }
    return copy_in_place();
}

// The output keeps its file, and with it all that the system keeps of it: a
// run interrupted here would leave it cut, so nothing may interrupt it.
bool output_file::copy_in_place()
{
    const interruptions_held held;
    const int from = system::open_to_read(new_name_.c_str());
    if (from < 0) {
        const int reason = errno;
        (void)system::remove_file(new_name_.c_str());
        forget();
        errno = reason;
        return false;
    }
    const int to = system::open_to_write(target_.c_str());
    if (to < 0 || !system::empty(to)) {
        const int reason = errno;
        (void)system::close_descriptor(from);
        if (to >= 0) {
            (void)system::close_descriptor(to);
        }
        (void)system::remove_file(new_name_.c_str());
        forget();
        errno = reason;
        return false;
    }
    if (!copy_bytes(from, to)) {
        const int reason = errno;
        kept_ = new_name_;
        forget();
        errno = reason;
        return false;
    }
    (void)system::remove_file(new_name_.c_str());
    forget();
    return true;
}

}  // namespace polyxy
