// The unit tests' main: GoogleTest's, with one more option, --polyxy-form=NAME,
// that runs every test with the byte classifier of that form. A form this
// processor cannot run makes the run a skip (status 77), never a pass; a
// form that it runs is never skipped, and where the reader refuses it the
// run fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "build_options.h"
#include "byte_classes.h"
#include "support.h"

std::string_view polyxy::testing::form_chosen_first;

namespace {

// Whether this processor has what the form `name` needs, asked of the
// processor itself and not of the reader's form table, so that a fault there
// cannot turn a form that runs into a skip. Every form but the two below
// runs wherever the build has it: plain anywhere, SSE2 in every build with
// vector forms.
bool processor_runs([[maybe_unused]] std::string_view name)
{
#if POLYXY_SIMD
    __builtin_cpu_init();
    if (name == "avx2") {
        return __builtin_cpu_supports("avx2") != 0;
    }
    if (name == "avx512bw") {
        return __builtin_cpu_supports("avx512bw") != 0;
    }
#endif
    return true;
}

// Forces the named form of this build: 0 where it is in use, 77 where the
// processor lacks what it needs, and 1 where the reader refuses a form that
// the processor runs or takes one that it does not.
int force_form(const char* name)
{
    const bool runs = processor_runs(name);
    const bool taken = polyxy::use_classifier(name);
    if (!runs && !taken) {
        (void)std::printf("form %s does not run on this processor: skipped\n", name);
        return 77;
    }
    if (runs && !taken) {
        (void)std::fprintf(stderr, "form %s runs on this processor, but the reader refuses it\n",
                           name);
        return 1;
    }
    if (!runs) {
        (void)std::fprintf(stderr, "form %s was taken, though this processor lacks what it needs\n",
                           name);
        return 1;
    }
    if (const std::string_view in_use = polyxy::classifier_in_use(); in_use != name) {
        (void)std::fprintf(stderr, "form %s was taken, but form %.*s is in use\n", name,
                           static_cast<int>(in_use.size()), in_use.data());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Asked before any form is forced, so that it is the form chosen by itself.
    polyxy::testing::form_chosen_first = polyxy::classifier_in_use();
    constexpr std::string_view option = "--polyxy-form=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.substr(0, option.size()) != option) {
            (void)std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            return 2;
        }
        const std::string_view name = word.substr(option.size());
        bool built = false;
        for (const polyxy::classifier_form& form : polyxy::classifier_forms()) {
            built = built || form.name == name;
        }
        if (!built) {
            (void)std::fprintf(stderr, "this build has no form %s\n", argv[i] + option.size());
            return 2;
        }
        if (const int status = force_form(argv[i] + option.size()); status != 0) {
            return status;
        }
    }
    return RUN_ALL_TESTS();
}
