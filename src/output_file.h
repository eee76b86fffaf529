// Writing a file that the user names without losing the one that had the
// name: the output goes into a new file, which becomes the output only once
// it is whole, and the output keeps its owner, group, mode and links.
// Devices, terminals and pipes are written in place. polyxy and xyt2svg both
// write their output through this module.
#pragma once

#include <string>

namespace polyxy {

// What output_file::begin found for a name.
enum class output_plan {
    beside,      // a new file is open for writing, beside the output or in the
                 // temporary folder
    in_place,    // to be written in place: not a regular file (a device, a
                 // pipe), or a new name where no new file can be made
    unwritable,  // a file the user may not write; left as it was
    is_input,    // the name leads to the input file; left as it was
};

// Creates a new, empty file to write and read in `folder` (empty for the
// working folder, else ending in a separator), named `stem`, '.', the process
// number, '-', a counter and ".tmp", under a name no file had; `stem` is cut
// at its end as far as the folder's longest name needs. Puts its name in
// `name`. Returns its descriptor, or -1 with errno set. A scratch file is one
// that no name leads to for long: it is gone once closed, or when the program
// ends in any way, and no interruption can come between its making and its
// losing the name.
int create_new_file(const std::string& folder, const std::string& stem, std::string& name,
                    bool scratch);

// The folder for new files that cannot go beside their output, and for
// scratch files without a better place: TMPDIR, else /tmp; on Windows the
// one the system gives. It ends in a separator.
std::string temporary_folder();

// The output of one run. A new file that has not become the output is
// removed when the output_file is destroyed, or when the program is ended by
// any signal that ends a program by default (on Windows by Ctrl-C,
// Ctrl-Break, SIGTERM or the console closing); the program then ends as that
// signal ends it. A signal that was ignored when the program started stays
// ignored. One output_file at a time.
class output_file {
public:
    output_file() = default;
    ~output_file();
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Looks at what `name` holds before anything is read or written. For a
    // regular file the user may write, or a new name, it makes the new file
    // beside the file the name leads to, through any symbolic links, or in
    // the temporary folder where no file can be made there. `input_fd` is the
    // open input: a name that leads to it is refused. After `unwritable`,
    // errno says why.
    output_plan begin(const std::string& name, int input_fd);

    // After `beside`: the new file's descriptor, which the caller closes.
    int descriptor() const { return fd_; }

    // After `beside`: where the new file is, as create_new_file takes it, and
    // the stem its name was made from.
    const std::string& folder() const { return folder_; }
    const std::string& stem() const { return stem_; }

    // Whether a file had the output's name when the run began.
    bool replaces_a_file() const { return replacing_; }

    // Makes the new file, closed, the output: by a rename where that changes
    // nothing of the output's but its content, otherwise by copying it into
    // the output, with the interruptions held off. False, with errno set,
    // when it cannot; the new file is then removed, or kept when the copy
    // has cut the output (kept() names it).
    bool put_in_place();

    // The new file that a failed copy kept, or empty.
    const std::string& kept() const { return kept_; }

private:
    bool copy_in_place();
    void forget();

    std::string new_name_;  // empty once it has become the output or gone
    std::string target_;
    std::string folder_;
    std::string stem_;
    std::string kept_;
    int fd_ = -1;
    bool replacing_ = false;
    bool by_copy_ = false;
};

}  // namespace polyxy
