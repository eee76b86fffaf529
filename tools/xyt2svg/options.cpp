/*
 * Reads the program's words into one command_line: what to do, which files to use and the style to
 * draw in, or else a complaint. read_command_line scans with getopt_long, has read_style check and
 * store each style value, and stops at the first request for help or the version and at the first
 * error. File names are gathered as they come and settled at the end, when picture_name makes the
 * second if only one was given. The scan works through getopt's globals (optind, opterr, optarg),
 * so two scans must not run at once. help_text prints the same limits that the checks use.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>

#include "printf_numbers.h"

namespace xyt2svg {

namespace {

// Both limits are themselves allowed values. The checks, the complaints and the help text all read
// them here, so a change needs no other edit.
constexpr long largest_picture = 100000;
// Keep this a whole number: the complaint about a bad width casts it to long, so 2.5 would be
// shown as 2. The help text writes it in the shorter of fixed and scientific notation: 1000 stays
// 1000, but 100000 would become 1e+05.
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

// Capitals are not accepted here: read_colour puts the text in lower case first, and "#FFF" passes
// only because of that.
bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A colour name, #rgb or #rrggbb, in any case; written in lower case.
bool read_colour(std::string_view text, std::string& colour)
{
    std::string lower(text);
    // The letters are changed by hand, for A to Z alone, so the result does not depend on the
    // locale and other bytes stay as they are.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    // The sizes count the '#': 4 for #rgb and 7 for #rrggbb, so "#12345", with 6, is no colour.
    // The size is tested first because begin() + 1 needs a text that is not empty.
    const bool hex = (lower.size() == 4 || lower.size() == 7) && lower[0] == '#' &&
                     std::all_of(lower.begin() + 1, lower.end(), is_hex_digit);
    // No name in the table begins with '#', so a malformed hexadecimal colour fails here too. The
    // comparison is exact, which is why the table must stay in lower case.
    if (!hex && std::find(std::begin(colour_names), std::end(colour_names), lower) ==
                    std::end(colour_names)) {
        return false;
    }
    // The colour is set only once the text has passed, so a refused word leaves the earlier colour
    // in place. "#FFaa00" is stored as "#ffaa00".
    colour = lower;
    return true;
}

// The text must be a number from end to end. from_chars skips no blanks and takes no '+', so " 5"
// and "+5" fail at once, while "16.5" and "800px" fail because reading stops before the end. A
// number too large for long is reported as a failure. One that reads well but is out of range,
// such as 0 or 100001, has already been stored in pixels when false is returned, so a caller must
// not use pixels after false.
bool read_pixels(std::string_view text, long& pixels)
{
    const char* const end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, pixels);
    return failure == std::errc{} && stop == end && pixels >= 1 && pixels <= largest_picture;
}

// read_number takes what strtod takes, so "0x10" is a width of 16, and "inf" and "nan" are numbers
// too. The range test turns those away: infinity is above the limit, and NaN fails every
// comparison. Writing the test as !(width <= 0) would let NaN through that half.
bool read_width(std::string_view text, double& width)
{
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
        // The cast makes the limit read 1000; std::to_string of a double would write 1000.000000.
        complaint = "bad width " + quoted + ": a number of pixels above 0, at most " +
                    std::to_string(static_cast<long>(widest_line));
        return false;
    // This branch is for 'c'. read_command_line deals with file names, errors, help and version
    // before it calls here, so only s, w and c arrive. A new option with a value needs its own
    // case above, or its value would be read as a colour.
    default:
        if (read_colour(value, style.colour)) {
            return true;
        }
        complaint = "bad colour " + quoted + ": an SVG colour name, #rgb or #rrggbb";
        return false;
    }
}

// getopt_long's names of the options. "--color" is "--colour" spelt the
// American way.
constexpr option long_options[] = {{"size", required_argument, nullptr, 's'},
                                   {"width", required_argument, nullptr, 'w'},
                                   {"colour", required_argument, nullptr, 'c'},
                                   {"color", required_argument, nullptr, 'c'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};

// '-': each file name comes back in its place as the option 1, so that
// options may stand among the names whatever POSIXLY_CORRECT says, and the
// order of the names is kept; ':': a missing value is told apart from an
// unknown option.
constexpr const char* short_options = "-:s:w:c:hV";

// Whether a word that begins with "--" names a long option in full, with or
// without a value after '='. getopt_long would take "--siz" for "--size".
bool is_whole_long_name(std::string_view word)
{
    // The position of '=' counts from the start of the word, so taking off the two dashes gives
    // the name's length: in "--size=5" it is 6, and 6 - 2 = 4 leaves "size". Without a '=', npos -
    // 2 is still far more than the word holds, and substr stops at the end.
    const std::string_view name = word.substr(2, word.find('=') - 2);
    for (const option& o : long_options) {
        // The table's last entry, which ends it for getopt_long, has a null name. It must be
        // passed over, since a string_view cannot be compared with a null pointer.
        if (o.name != nullptr && name == o.name) {
            return true;
        }
    }
    return false;
}

// Starts from a fresh command_line, so style values read before the error are dropped. The kind of
// request is not set here: it stays as command_line initialises it, and that must be the kind main
// reports as wrong. With an empty complaint main prints the usage line alone.
command_line wrong(std::string complaint)
{
    command_line result;
    result.complaint = std::move(complaint);
    return result;
}

}  // namespace

// Options take effect in the order they stand, so a repeated one overrides the earlier: "-s 100 -s
// 200" gives 200. The request becomes draw only at the very end, after every word has been
// accepted.
command_line read_command_line(int argc, char* const* argv)
{
    command_line result;
    std::string_view names[2];
    int name_count = 0;
    const auto add_name = [&](std::string_view name) {
        // The array holds two names, the vertex file's and the picture's, and this test keeps a
        // third from being written past its end. The names are views of argv's own words, so
        // nothing is copied until the result is filled.
        if (name_count == 2) {
            return false;
        }
        names[name_count++] = name;
        return true;
    };
    opterr = 0;  // the messages are this program's own
    optind = 0;  // a scan from the start, in every C library
    for (;;) {
        // Every scan begins at a new word: a word that holds more than one
        // option ends the scan.
        const int word = optind == 0 ? 1 : optind;
        // This call moves optind on, so the word's index has to be taken before it. The loop
        // relies on optind being the index of the next word to scan.
        const int letter = getopt_long(argc, argv, short_options, long_options, nullptr);
        // The scan ends when the words run out or at "--". After "--", optind stands on the word
        // behind it, where the loop below goes on.
        if (letter == -1) {
            break;
        }
        if (letter == 1) {
            // A lone "-" is no option to getopt_long, so it arrives here as a name too.
            if (!add_name(optarg)) {
                return wrong("");
            }
            continue;
        }
        // A word holds one option, by its whole name: getopt_long would
        // read "-hV" as -h and -V.
        const std::string_view text = argv[word];
        const bool long_name = text.starts_with("--");
        // A short option's word is done with once optind has passed it. If the word is at 1,
        // optind is 2 after "-s800" and 3 after "-s 800", but still 1 after the h of "-hV", so
        // that word is refused.
        const bool one_option = long_name ? is_whole_long_name(text) : optind > word;
        // MinGW-w64's getopt_long also says ':' for a value given to an
        // option that takes none ("--help=yes"), which is unknown here.
        const bool missing_value =
            letter == ':' && !(long_name && text.find('=') != std::string_view::npos);
        // The name must also be whole: "--siz" with no value after it is reported as an unknown
        // option, not as one that needs a value.
        if (missing_value && one_option) {
            return wrong("option " + std::string(text) + " needs a value");
        }
        // This has to follow the test for a missing value, which also arrives as ':'. The last
        // condition catches what getopt_long accepts and this program does not: "--siz=5" comes
        // back as 's', yet is refused here.
        if (letter == '?' || letter == ':' || !one_option) {
            return wrong("unknown option " + std::string(text));
        }
        // Returning at once leaves later words unread: "-h -x" shows the help, while "-x -h" is an
        // unknown option.
        if (letter == 'h') {
            result.what = command_line::request::help;
            return result;
        }
        if (letter == 'V') {
            result.what = command_line::request::version;
            return result;
        }
        // optarg is set here because s, w and c all require a value, in the short list and in the
        // long table alike. An option without a value must be dealt with above this line, as a
        // string_view cannot be made from a null optarg.
        if (!read_style(static_cast<char>(letter), optarg, result.style, result.complaint)) {
            return wrong(result.complaint);
        }
    }
    // The words after "--", all names.
    for (int i = optind; i < argc; ++i) {
        // The count goes on from the names found before "--", so the two together may give at most
        // two. After "--", a word such as "-s" is a file name.
        if (!add_name(argv[i])) {
            return wrong("");
        }
    }
    // Options alone draw nothing: without a vertex file the answer is the usage line.
    if (name_count == 0) {
        return wrong("");
    }
    result.what = command_line::request::draw;
    result.vertex_name = names[0];
    // A second name is taken exactly as given, with no ".svg" added; only a missing one is made
    // from the first.
    result.svg_name = name_count == 2 ? std::string(names[1]) : picture_name(names[0]);
    return result;
}

std::string picture_name(std::string_view vertex_name)
{
    // Standard input has no name to build on, so the picture goes to standard output; the steps
    // below would make "-.svg".
    if (vertex_name == "-") {
        return "-";
    }
    // A '.' that begins the file name (".xyt") or sits in a folder is kept.
    const std::size_t folder_end = vertex_name.find_last_of("/\\");
    // The index of the file name's first character. '/' and '\' both end a folder on every system,
    // and with neither the name starts at 0.
    const std::size_t file_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
    const std::size_t dot = vertex_name.rfind('.');
    // The last '.' counts only if it stands after the file name's first character. In "a.b/house"
    // the name starts at 4 and the dot is at 1, so the result is "a.b/house.svg". In ".xyt" both
    // are 0, giving ".xyt.svg". In "house.v1.xyt" the dot at 8 is past 0, and "house.v1.svg" comes
    // out.
    const bool has_extension = dot != std::string_view::npos && dot > file_start;
    return std::string(has_extension ? vertex_name.substr(0, dot) : vertex_name) + ".svg";
}

std::string help_text()
{
    // A default picture_style is also what read_command_line starts from, so the defaults shown
    // are the ones in force when an option is left out.
    const picture_style defaults;
    // Neighbouring literals join into one before any + is applied, so each + has a std::string on
    // one side. A + between two bare literals would not compile.
    return "Draws the strokes of a vertex file (two numbers a line, separated by blanks\n"
           "or a comma; \"1e307 1e307\" breaks; a line that begins with # is a comment,\n"
           "and a first line with no number, such as x,y, a heading) as an SVG picture.\n"
           "Without svgfile, vertexfile's name is cut at its last '.' and \".svg\" put\n"
           "in its place: house.v1.xyt gives house.v1.svg.\n"
           "A - reads the standard input, or writes the standard output.\n"
           "\n"
           "  -s, --size PIXELS    the picture's longest side, 1 to " +
           std::to_string(largest_picture) + " (" + std::to_string(defaults.pixels) +
           ")\n"
           "  -w, --width PIXELS   the lines' width, above 0 and up to " +
           printf_shortest(widest_line) + " (" + printf_shortest(defaults.line_width) +
           ")\n"
           "  -c, --colour COLOUR  the lines' colour: an SVG colour name, #rgb or\n"
           "                       #rrggbb (" +
           defaults.colour +
           ")\n"
           "  -h, --help           show this text and exit\n"
           "  -V, --version        show the version and the package revision, and exit\n"
           "A value may also be joined to its option: -s1600, --size=1600.\n";
}

}  // namespace xyt2svg
