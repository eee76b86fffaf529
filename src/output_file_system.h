// What output_file asks of the system, one definition for POSIX systems
// (output_file_posix.cpp) and one for Windows (output_file_windows.cpp);
// CMake builds the one for the target. Internal to the output file module.
#pragma once

#include <cstddef>
#include <string>

namespace polyxy::system {

int process_number();

// Creates `name`, which no file had, to write and read. A scratch file is
// gone once closed, or when the program ends in any way. -1, errno set.
int open_new(const char* name, bool scratch);

// Opens an existing file to write, without creating or emptying it; -1,
// errno set.
int open_to_write(const char* name);
int open_to_read(const char* name);
int close_descriptor(int fd);
int remove_file(const char* name);

// Empties an open file; false, errno set, when it cannot.
bool empty(int fd);

// The file that `name` leads to through any symbolic links, each read from
// the folder that holds it; for a link to nowhere, the name it leads to,
// which is then made. Empty when the links go round.
std::string link_target(const std::string& name);

enum class found { nothing, regular_file, other };

// What `name` holds. A name whose status cannot be told is taken as other:
// it is written in place, and opening it there tells what is wrong.
found what_is_at(const std::string& name);

// The longest file name that `folder` takes, in bytes.
std::size_t longest_name(const std::string& folder);

// The folder for new files that cannot go beside their output, ending in a
// separator.
std::string temporary_folder();

// The length of the folder part of `name`, up to and with its last
// separator; 0 for a name in the working folder.
std::size_t folder_length(const std::string& name);

// Gives the new file open as `new_fd` the owner, group and mode of the file
// open as `old_fd`, as far as the user may. True when the two then agree in
// all three and the old file has no other name: a rename then changes
// nothing of it but its content.
bool take_owner_and_mode(int new_fd, int old_fd);

// Renames `from` to `to`, replacing it. 0, or the reason it failed; refused()
// tells the reasons for which the file is copied in place instead.
int rename_file(const std::string& from, const std::string& to);
bool refused(int reason);

// Installs the handler of the interruptions, once, at the first new file.
void handle_interruptions();

// Holds the interruptions off until as many releases as holds have come;
// one that came meanwhile is taken then.
void hold_interruptions();
void release_interruptions();

// Tells the handler the new file to remove, open as `fd`; null forgets it.
// `name` stays as it is until forgotten.
void remove_on_interruption(const char* name, int fd);

}  // namespace polyxy::system
