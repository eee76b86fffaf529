// What differs between POSIX systems and Windows for the files of xyt2svg:
// which file a name or a stream is, new files beside another, replacing a
// file in one step, and removing a half-made file when the program is
// interrupted.
#pragma once

#include <cstdio>
#include <string>

namespace xyt2svg {

// The standard input and output carry their bytes as they are: on Windows,
// without CR LF translation and without an end at the first ^Z.
void use_binary_standard_streams();

// True when `file` is open on a regular file, one that can be read again.
bool is_regular(std::FILE* file);

// True when `a` and `b` are open on one regular file.
bool same_regular_file(std::FILE* a, std::FILE* b);

// True when `name` leads to the regular file open as `file`: under its own
// name, through a hard link or through a symbolic link.
bool names_regular_file(const std::string& name, std::FILE* file);

// True when `name` is neither a regular file, nor a folder, nor new: a device
// or a pipe, which can only be written in place.
bool names_device(const std::string& name);

// The file that a symbolic link `name` leads to in the end, or `name` itself.
std::string link_target(const std::string& name);

// The system's folder for temporary files, ending in a separator: where
// scratch files go without a better place.
std::string temporary_folder();

// Creates a new, empty file to write and read, named `prefix`, the process
// number, '-', a counter and ".tmp", under a name no file had; puts its name
// in `name`. Null when it cannot be created. It gets the permission bits of
// `model` where that is a regular file, else those every new file gets.
//
// Until forget_new_file(), the file is removed should the program be ended by
// SIGINT, SIGTERM or SIGHUP (on Windows by SIGINT, SIGBREAK or SIGTERM), and
// the program then ends as that signal ends it. A signal that was ignored when
// the program started stays ignored. One such file at a time.
std::FILE* create_new_file(const std::string& prefix, const std::string& model, std::string& name);

// The file of create_new_file is no longer removed on a signal: it has taken
// its place under another name, or has been removed.
void forget_new_file();

// As create_new_file, for a file that no name leads to for long: it is gone
// when closed, or when the program ends in any way.
std::FILE* create_scratch_file(const std::string& prefix);

// Puts the file named `from` in the place of `to` in one step, replacing the
// file there, if any.
bool replace_file(const std::string& from, const std::string& to);

}  // namespace xyt2svg
