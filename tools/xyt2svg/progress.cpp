#include "progress.h"

#include <chrono>
#include <cstdlib>

#include "file_system.h"
#include "vertex_file.h"

namespace xyt2svg {

namespace {

// The seconds a run waits before it shows the line: those of
// XYT2SVG_PROGRESS_DELAY where that is a number from 0 (from the first
// block read) to a million, else one. A run that ends sooner shows nothing.
double delay()
{
    const char* const text = std::getenv("XYT2SVG_PROGRESS_DELAY");
    double seconds = 0;
    if (text != nullptr && read_number(text, seconds) && seconds >= 0 && seconds <= 1e6) {
        return seconds;
    }
    return 1;
}

// The line of this run.
struct progress_state {
    progress_state() noexcept = default;

    std::string prefix;   // "\rxyt2svg: NAME: "
    long long total = 0;  // bytes to read in all; 0: nothing is shown
    long long read = 0;
    int shown_percent = -1;  // -1: the line is not shown
    std::size_t shown_length = 0;
    std::chrono::steady_clock::time_point show_from;
};

progress_state progress;

}  // namespace

void begin_progress(std::FILE* in, const std::string& name, int readings)
{
    const long long size = regular_file_size(in);
    if (size > 0 && is_terminal(stderr)) {
        progress.prefix = "\rxyt2svg: " + name + ": ";
        progress.total = size * readings;
        progress.show_from = std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(delay()));
    }
}

void advance_progress(std::size_t bytes)
{
    if (progress.total == 0) {
        return;
    }
    progress.read += static_cast<long long>(bytes);
    // Once all is read, what is left is quick, and the line is cleared.
    if (progress.read >= progress.total || std::chrono::steady_clock::now() < progress.show_from) {
        return;
    }
    const int percent = static_cast<int>(progress.read * 100 / progress.total);
    if (percent == progress.shown_percent) {
        return;
    }
    // As the share grows, each line is at least as long as the one it
    // writes over.
    const std::string line = progress.prefix + std::to_string(percent) + "%";
    (void)std::fputs(line.c_str(), stderr);
    progress.shown_percent = percent;
    progress.shown_length = line.size() - 1;
}

void clear_progress()
{
    if (progress.shown_percent < 0) {
        return;
    }
    const std::string blank = "\r" + std::string(progress.shown_length, ' ') + "\r";
    (void)std::fputs(blank.c_str(), stderr);
    progress.shown_percent = -1;
}

}  // namespace xyt2svg
