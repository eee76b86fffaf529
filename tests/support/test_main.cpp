// The unit tests' main: GoogleTest's, with one more option, --polyxy-form=NAME,
// that runs every test with the byte classifier of that form. A form this
// processor cannot run makes the run a skip (status 77), never a pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "byte_classes.h"
#include "support.h"

std::string_view polyxy::testing::form_chosen_first;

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
        if (!polyxy::use_classifier(name)) {
            (void)std::printf("form %s does not run on this processor: skipped\n",
                              argv[i] + option.size());
            return 77;
        }
    }
    return RUN_ALL_TESTS();
}
