/*
 * Turns the words of the command line into one command_line value, which main then acts on. The
 * walk in read_command_line sorts each word into a file name, a request for help or the version,
 * or a style option; style_option recognises the option and splits off a joined value, and
 * read_style checks that value and stores it. The first word that is refused ends the walk with a
 * fresh result from wrong(), so a half-filled style never leaves with a complaint. Nothing is
 * printed or opened here: complaints travel back as text. When only the vertex file is named,
 * picture_name derives the picture's name from it.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace xyt2svg {

namespace {

// Both limits are themselves allowed, and the complaints in read_style are built from them, so
// test and message agree. The help text in main.cpp repeats the numbers by hand and has to be
// changed along with them.
constexpr long largest_picture = 100000;
// The complaint prints this cast to long, so a limit with a fraction would be shown cut to its
// whole part.
constexpr double widest_line = 1000;

// SVG 1.1's colour keywords; only these and hexadecimal colours ever reach
// the picture, so no word from the command line can break its markup.
constexpr std::string_view colour_names[] = {"aliceblue",
                                             "antiquewhite",
                                             "aqua",
                                             "aquamarine",
                                             "azure",
                                             "beige",
                                             "bisque",
                                             "black",
                                             "blanchedalmond",
                                             "blue",
                                             "blueviolet",
                                             "brown",
                                             "burlywood",
                                             "cadetblue",
                                             "chartreuse",
                                             "chocolate",
                                             "coral",
                                             "cornflowerblue",
                                             "cornsilk",
                                             "crimson",
                                             "cyan",
                                             "darkblue",
                                             "darkcyan",
                                             "darkgoldenrod",
                                             "darkgray",
                                             "darkgreen",
                                             "darkgrey",
                                             "darkkhaki",
                                             "darkmagenta",
                                             "darkolivegreen",
                                             "darkorange",
                                             "darkorchid",
                                             "darkred",
                                             "darksalmon",
                                             "darkseagreen",
                                             "darkslateblue",
                                             "darkslategray",
                                             "darkslategrey",
                                             "darkturquoise",
                                             "darkviolet",
                                             "deeppink",
                                             "deepskyblue",
                                             "dimgray",
                                             "dimgrey",
                                             "dodgerblue",
                                             "firebrick",
                                             "floralwhite",
                                             "forestgreen",
                                             "fuchsia",
                                             "gainsboro",
                                             "ghostwhite",
                                             "gold",
                                             "goldenrod",
                                             "gray",
                                             "green",
                                             "greenyellow",
                                             "grey",
                                             "honeydew",
                                             "hotpink",
                                             "indianred",
                                             "indigo",
                                             "ivory",
                                             "khaki",
                                             "lavender",
                                             "lavenderblush",
                                             "lawngreen",
                                             "lemonchiffon",
                                             "lightblue",
                                             "lightcoral",
                                             "lightcyan",
                                             "lightgoldenrodyellow",
                                             "lightgray",
                                             "lightgreen",
                                             "lightgrey",
                                             "lightpink",
                                             "lightsalmon",
                                             "lightseagreen",
                                             "lightskyblue",
                                             "lightslategray",
                                             "lightslategrey",
                                             "lightsteelblue",
                                             "lightyellow",
                                             "lime",
                                             "limegreen",
                                             "linen",
                                             "magenta",
                                             "maroon",
                                             "mediumaquamarine",
                                             "mediumblue",
                                             "mediumorchid",
                                             "mediumpurple",
                                             "mediumseagreen",
                                             "mediumslateblue",
                                             "mediumspringgreen",
                                             "mediumturquoise",
                                             "mediumvioletred",
                                             "midnightblue",
                                             "mintcream",
                                             "mistyrose",
                                             "moccasin",
                                             "navajowhite",
                                             "navy",
                                             "oldlace",
                                             "olive",
                                             "olivedrab",
                                             "orange",
                                             "orangered",
                                             "orchid",
                                             "palegoldenrod",
                                             "palegreen",
                                             "paleturquoise",
                                             "palevioletred",
                                             "papayawhip",
                                             "peachpuff",
                                             "peru",
                                             "pink",
                                             "plum",
                                             "powderblue",
                                             "purple",
                                             "red",
                                             "rosybrown",
                                             "royalblue",
                                             "saddlebrown",
                                             "salmon",
                                             "sandybrown",
                                             "seagreen",
                                             "seashell",
                                             "sienna",
                                             "silver",
                                             "skyblue",
                                             "slateblue",
                                             "slategray",
                                             "slategrey",
                                             "snow",
                                             "springgreen",
                                             "steelblue",
                                             "tan",
                                             "teal",
                                             "thistle",
                                             "tomato",
                                             "turquoise",
                                             "violet",
                                             "wheat",
                                             "white",
                                             "whitesmoke",
                                             "yellow",
                                             "yellowgreen"};

// Takes lower case only: read_colour lowers the text before it asks, so "#FFF" passes as "#fff".
bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A colour name, #rgb or #rrggbb, in any case; written in lower case.
bool read_colour(std::string_view text, std::string& colour)
{
    // Lowered by plain ASCII ranges rather than std::tolower, so the result does not depend on the
    // locale and bytes outside ASCII pass through unchanged, to be refused below.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // The size is tested first, which keeps lower[0] and begin() + 1 valid for an empty text.
    // "#FA0" has 4 characters and "#ffaa00" has 7; "#ffaa" has 5, fails here, and is then looked
    // for among the names in vain.
    const bool hex = (lower.size() == 4 || lower.size() == 7) && lower[0] == '#' &&
                     std::all_of(lower.begin() + 1, lower.end(), is_hex_digit);
    // A plain search from front to back, so the table need not stay sorted, but its names must be
    // in lower case to be found.
    if (!hex && std::find(std::begin(colour_names), std::end(colour_names), lower) ==
                    std::end(colour_names)) {
        return false;
    }
    // Written only on success: a refused colour leaves the former one in place.
    colour = lower;
    return true;
}

// A whole decimal number within the limits. Unlike read_colour, it may leave an unacceptable
// number in `pixels` when it returns false ("0" is stored, then refused), so the caller must not
// use the value after a failure.
bool read_pixels(std::string_view text, long& pixels)
{
    const char* const end = text.data() + text.size();
    // from_chars skips no blanks and takes no '+'. It stops at the first character that does not
    // fit, so "800px" ends before `end` and is refused; an empty text or a number too large for
    // long comes back as a failure.
    const auto [stop, failure] = std::from_chars(text.data(), end, pixels);
    return failure == std::errc{} && stop == end && pixels >= 1 && pixels <= largest_picture;
}

bool read_width(std::string_view text, double& width)
{
    // The comparisons also refuse what a floating-point number can be besides an ordinary one: a
    // NaN fails both, and infinity is above the limit.
    return read_number(text, width) && width > 0 && width <= widest_line;
}

// Reads the value of a style option into `style`; false, with the complaint,
// when it is not one.
bool read_style(char option, std::string_view value, picture_style& style, std::string& complaint)
{
    const std::string quoted = "\"" + std::string(value) + "\"";
    switch (option) {
    case 's':
        if (read_pixels(value, style.pixels)) {
            return true;
        }
        complaint = "bad size " + quoted + ": a whole number of pixels from 1 to " +
                    std::to_string(largest_picture);
        return false;
    case 'w':
        if (read_width(value, style.line_width)) {
            return true;
        }
        complaint = "bad width " + quoted + ": a number of pixels above 0, at most " +
                    std::to_string(static_cast<long>(widest_line));
        return false;
    // The letter 'c' lands here, the only other one that style_option gives. A new option needs a
    // case of its own, or its value would be read as a colour.
    default:
        if (read_colour(value, style.colour)) {
            return true;
        }
        complaint = "bad colour " + quoted + ": an SVG colour name, #rgb or #rrggbb";
        return false;
    }
}

// The style option a word names, by its short letter, or 0; `value` is what
// follows a long name's '=', or a short name's letter, if anything does
// ("--size=1600", "-s1600").
char style_option(std::string_view word, std::string_view& value, bool& has_value)
{
    // One spelling of an option. The letter in `option` is what read_style switches on, so several
    // spellings can share one.
    struct name {
        std::string_view short_name;
        std::string_view long_name;
        char option;
    };
    static constexpr name names[] = {{"-s", "--size", 's'},
                                     {"-w", "--width", 'w'},
                                     {"-c", "--colour", 'c'},
                                     {"", "--color", 'c'}};
    // One dash: the letter is matched and all that follows it is the value. "-size" is thus "-s"
    // with the value "ize", and "-s=1600" has the value "=1600"; read_style refuses both as bad
    // sizes.
    if (!word.starts_with("--")) {
        for (const name& n : names) {
            // An entry without a short name has to be skipped, since every word starts with an
            // empty string and would match it.
            if (!n.short_name.empty() && word.starts_with(n.short_name)) {
                has_value = word.size() > n.short_name.size();
                value = word.substr(n.short_name.size());
                return n.option;
            }
        }
        return 0;
    }
    // For "--size=1600" the '=' is at 6, so `before` is "--size" and the value "1600". Without a
    // '=', find gives npos and substr takes the whole word.
    const std::size_t equals = word.find('=');
    const std::string_view before = word.substr(0, equals);
    // Decided by the '=' and not by what follows it: "--size=" has a value, an empty one, so the
    // caller does not take the next word but reports a bad size.
    has_value = equals != std::string_view::npos;
    for (const name& n : names) {
        // The whole name must match; a shortened one such as "--siz" is unknown.
        if (before == n.long_name) {
            // The test of has_value comes first because npos + 1 wraps round to 0 and would give
            // the whole word as the value.
            value = has_value ? word.substr(equals + 1) : std::string_view();
            return n.option;
        }
    }
    return 0;
}

// `what` stays at its default, request::wrong. With an empty complaint, main prints the usage line
// alone.
command_line wrong(std::string complaint)
{
    command_line result;
    result.complaint = std::move(complaint);
    return result;
}

}  // namespace

// Words take effect from left to right: a repeated option overrides the earlier one, and whichever
// comes first of a mistake and a word for help or the version settles the result.
command_line read_command_line(int argc, const char* const* argv)
{
    command_line result;
    // Views into argv, copied into strings only once the whole line has been accepted.
    std::string_view names[2];
    int name_count = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // options_ended is tested first, so after "--" even "-s" or a second "--" is a file name.
        // A "-" alone has to be caught here, before it is taken for an option.
        if (options_ended || word == "-" || !word.starts_with("-")) {
            // Tested before the store, as `names` has room for two; a third name gives the usage
            // line without a complaint.
            if (name_count == 2) {
                return wrong("");
            }
            names[name_count++] = word;
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        // Returns at once, so later words are not checked and no file name is needed.
        if (word == "--help" || word == "-h") {
            result.what = command_line::request::help;
            return result;
        }
        if (word == "--version" || word == "-V") {
            result.what = command_line::request::version;
            return result;
        }
        std::string_view value;
        bool has_value = false;
        const char option = style_option(word, value, has_value);
        if (option == 0) {
            return wrong("unknown option " + std::string(word));
        }
        if (!has_value) {
            if (i + 1 == argc) {
                return wrong("option " + std::string(word) + " needs a value");
            }
            // The next word is taken whatever it looks like, and ++i keeps the loop from reading
            // it again: "-s -h" complains of the size "-h" and shows no help.
            value = argv[++i];
        }
        if (!read_style(option, value, result.style, result.complaint)) {
            // Only the complaint is carried over; `result.style` may hold the refused value and is
            // dropped.
            return wrong(result.complaint);
        }
    }
    if (name_count == 0) {
        return wrong("");
    }
    // Set only now that every word has passed; any earlier return is help, version or wrong.
    result.what = command_line::request::draw;
    result.vertex_name = names[0];
    result.svg_name = name_count == 2 ? std::string(names[1]) : picture_name(names[0]);
    return result;
}

std::string picture_name(std::string_view vertex_name)
{
    // Without this, "-" would become a file named "-.svg".
    if (vertex_name == "-") {
        return "-";
    }
    // A '.' that begins the file name (".xyt") or sits in a folder is kept.
    const std::size_t folder_end = vertex_name.find_last_of("/\\");
    // Both separators count on every system. In "pics.d/house" the file name starts at 7 and the
    // last '.' is at 4, so it belongs to the folder and the result is "pics.d/house.svg".
    const std::size_t file_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
    const std::size_t dot = vertex_name.rfind('.');
    // Strictly greater, so that ".xyt" becomes ".xyt.svg" and not a bare ".svg". In "house.v1.xyt"
    // the '.' at 8 is cut, giving "house.v1.svg". A name that already ends in ".svg" comes back
    // unchanged; draw_picture refuses to write over its own input.
    const bool has_extension = dot != std::string_view::npos && dot > file_start;
    return std::string(has_extension ? vertex_name.substr(0, dot) : vertex_name) + ".svg";
}

}  // namespace xyt2svg
