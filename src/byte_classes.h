// Sorting the input into byte classes, 64 bytes at a time: the one place
// where the reader uses vector instructions. Each form computes the same
// masks as the table of hpgl_rules.h (make_block_classes); every form this
// build has is in the binary, and the best one the processor runs is chosen
// at the first use. Internal to the reader.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace polyxy {

// Bit i is set where byte i of the 64 is of the class (see block_class).
struct class_masks {
    std::uint64_t blank;
    std::uint64_t part;
    std::uint64_t stop;
    std::uint64_t etx;
};

// The masks of the 64 bytes at `window`, all of which must be readable.
using classify_function = class_masks (*)(const unsigned char* window);

struct classifier_form {
    std::string_view name;  // "plain", "sse2", "avx2", "avx512bw"
    classify_function classify;
    bool (*runs_here)();  // whether this processor has what the form needs
};

// Every form built in, from the plain one to the widest.
std::span<const classifier_form> classifier_forms();

// What a processor has of the features that the vector forms need.
struct processor_features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512bw = false;
};

// The features of the processor this runs on.
processor_features features_here();

// The name of the form chosen at the first use on a processor with
// `features`: the widest form of this build that such a processor runs.
std::string_view form_for(processor_features features);

// The form in use: until the first call, one that chooses the widest form
// that runs here, installs it and classifies with it.
extern classify_function classify_window;

// The name of the form in use, after choosing it where none has been yet.
std::string_view classifier_in_use();

// Uses the named form from now on, for testing each form in turn; false, and
// no change, when the build lacks it or this processor cannot run it.
bool use_classifier(std::string_view name);

}  // namespace polyxy
