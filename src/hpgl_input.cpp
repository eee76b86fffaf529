#include "hpgl_input.h"

#include <cstring>

#include "hpgl_grammar.h"
#include "hpgl_sources.h"

namespace polyxy {

namespace {

// The entry points hold nothing of their own outside the conversion state.
template <class Step> auto through_source(Step step)
{
    no_keeper keeper;
    return through_source(keeper, step);
}

}  // namespace

int hash(const char* mnemonic)
{
    return mnemonic_code(mnemonic[0], mnemonic[1]);
}

int get_hpgl_command()
{
    return through_source([](auto& in) { return get_hpgl_command(in); });
}

void get_chars_until_new_inst()
{
    through_source([](auto& in) { get_chars_until_new_inst(in); });
}

bool peek_at_arg_list()
{
    return through_source([](auto& in) { return peek_at_arg_list(in); });
}

namespace {

// A token's characters, collected as they stand.
struct token_text {
    char* buffer;
    std::size_t length = 0;

    void append(const unsigned char* text, std::size_t count)
    {
        std::memcpy(buffer + length, text, count);
        length += count;
    }
};

}  // namespace

void get_value(char* buffer)
{
    token_text text{buffer};
    through_source([&](auto& in) { get_value(in, text); });
    buffer[text.length] = '\0';
}

void pick_out_val(char* buffer, std::int16_t& value)
{
    // The number is taken from the token as it is read; nothing else reads
    // the buffer.
    buffer[0] = '\0';
    through_source([&](auto& in) { pick_out_val(in, value); });
}

void set_point(std::int16_t& x, std::int16_t& y)
{
    pick_out_val(xstring, x);
    pick_out_val(ystring, y);
}

void rip_off_label()
{
    through_source([](auto& in) { rip_off_label(in); });
}

}  // namespace polyxy
