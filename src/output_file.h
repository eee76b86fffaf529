// Writing a file that the user names without losing the one that had the
// name: the output goes into a new file beside it, which takes the name only
// once it is whole. What cannot be replaced so is written in place. polyxy
// and xyt2svg both write their output through this module.
#pragma once

#include <string>

namespace polyxy {

// What output_file::begin found for a name.
enum class output_plan {
    beside,      // a new file beside the output is open for writing
    in_place,    // to be written in place: not a regular file (a device, a
                 // pipe), or no new file can be made beside it
    unwritable,  // a file the user may not write; left as it was
    is_input,    // the name leads to the input file; left as it was
};

// Creates a new, empty file to write and read, named `prefix`, the process
// number, '-', a counter and ".tmp", under a name no file had; puts its name
// in `name`. Returns its descriptor, or -1 with errno set. A scratch file is
// one that no name leads to for long: it is gone once closed, or when the
// program ends in any way.
int create_new_file(const std::string& prefix, std::string& name, bool scratch);

// The output of one run. A new file that has not taken the output's name is
// removed when the output_file is destroyed, or when the program is ended by
// SIGINT, SIGTERM or SIGHUP (on Windows by Ctrl-C, Ctrl-Break, SIGTERM or the
// console closing); the program then ends as that signal ends it. A signal
// that was ignored when the program started stays ignored. One output_file
// at a time.
class output_file {
public:
    output_file() = default;
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Looks at what `name` holds before anything is read or written. For a
    // regular file the user may write, or a new name, it makes the new file
    // beside the file the name leads to, through any symbolic link, with the
    // permission bits of the file it is to replace. `input_fd` is the open
    // input: a name that leads to it is refused. After `unwritable`, errno
    // says why.
    output_plan begin(const std::string& name, int input_fd);

    // After `beside`: the new file's descriptor, which the caller closes.
    int descriptor() const { return fd_; }

    // After `beside`: the file that the output's name leads to, beside which
    // the new file is.
    const std::string& target() const { return target_; }

    // Whether a file had the output's name when the run began.
    bool replaces_a_file() const { return replacing_; }

    // Gives the new file, closed, the output's name. False, with errno set,
    // when it cannot; the new file is then removed.
    bool put_in_place();

private:
    std::string new_name_;  // empty once it has taken the output's name or gone
    std::string target_;
    int fd_ = -1;
    bool replacing_ = false;
};

}  // namespace polyxy
