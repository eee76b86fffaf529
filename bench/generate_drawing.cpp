// Writes a deterministic HPGL drawing of about SIZE bytes to standard output,
// in one of several styles. Real drawings are written in many ways (long
// compact lists, one pair per instruction, blanks, line ends before the
// terminator, decimals, lower case, ...), and the converter has to be fast on
// each; every style models one of them and draws with it.
//
// The default style, "realistic", is the benchmark drawing: mostly short
// polylines (PU to a start, PD through 2 to 12 points), some absolute moves,
// relative strokes with negative offsets, labels and pen changes, with CR LF
// line ends. Its bytes never change, since figures measured on it are
// compared across versions. "mix" strings together segments of a few KiB in
// each of the other styles, so that one file holds every shape.
//
// The same size, seed and style always give the same bytes.
//
//     generate_drawing SIZE [SEED] [STYLE]      (SIZE may end in K or M)
//     generate_drawing --style STYLE SIZE [SEED]
//     generate_drawing --list-styles
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast, and the same on every platform.
class random_numbers {
public:
    explicit random_numbers(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    // A whole number from `low` to `high`, both included.
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t state_;
};

// Plotter coordinates of up to five digits, the way drawings use them.
constexpr int max_coordinate = 32000;

// The text being written and what the styles need to write it: the random
// numbers, and a pen position that wanders in small steps, as the points of
// a real outline do.
class drawing {
public:
    explicit drawing(std::uint64_t seed) : random_(seed) {}

    int between(int low, int high) { return random_.between(low, high); }

    std::string& text() { return text_; }

    void number(int value)
    {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_.append(digits, end);
    }

    // `value` thousandths as a decimal with three digits after the point.
    void decimal(int value)
    {
        number(value / 1000);
        text_ += '.';
        const int thousandths = value % 1000;
        text_ += static_cast<char>('0' + thousandths / 100);
        text_ += static_cast<char>('0' + thousandths / 10 % 10);
        text_ += static_cast<char>('0' + thousandths % 10);
    }

    void point(int x, int y)
    {
        number(x);
        text_ += ',';
        number(y);
    }

    // A point with both coordinates from `low` to `high`. x is drawn first, in
    // a statement of its own: the order in which function arguments are
    // evaluated differs between compilers, and the drawing must not.
    void random_point(int low, int high)
    {
        const int x = random_.between(low, high);
        const int y = random_.between(low, high);
        point(x, y);
    }

    // `count` random points, separated by commas.
    void random_points(int count, int low, int high)
    {
        for (int i = 0; i < count; ++i) {
            if (i != 0) {
                text_ += ',';
            }
            random_point(low, high);
        }
    }

    // Puts the wandering position anywhere: the start of a new outline.
    void jump()
    {
        walk_x_ = random_.between(0, max_coordinate);
        walk_y_ = random_.between(0, max_coordinate);
    }

    // Moves the wandering position by a small step, kept on the sheet.
    void step()
    {
        walk_x_ = on_sheet(walk_x_ + random_.between(-60, 60));
        walk_y_ = on_sheet(walk_y_ + random_.between(-60, 60));
    }

    // The wandering position, its two numbers separated by `separator`.
    void walk_point(char separator)
    {
        number(walk_x_);
        text_ += separator;
        number(walk_y_);
    }

    // `count` points of the wandering position, one step apart, every number
    // separated from the next by `separator`.
    void walk_points(int count, char separator)
    {
        for (int i = 0; i < count; ++i) {
            if (i != 0) {
                text_ += separator;
            }
            step();
            walk_point(separator);
        }
    }

    // The wandering position in thousandths, scaled to numbers of five and
    // six digits before the point.
    void walk_decimal_point()
    {
        decimal(scaled(walk_x_) + random_.between(0, 999));
        text_ += ',';
        decimal(scaled(walk_y_) + random_.between(0, 999));
    }

    // A pen-up offset for relative drawing. It is pulled back by the sum of
    // the offsets before it, so that the pen stays near where it started
    // instead of drifting off the sheet.
    void relative_move()
    {
        const int dx = random_.between(-999, 999) - drift_x_ / 4;
        const int dy = random_.between(-999, 999) - drift_y_ / 4;
        drift_x_ += dx;
        drift_y_ += dy;
        point(dx, dy);
    }

private:
    static int on_sheet(int value) { return std::clamp(value, 0, max_coordinate); }

    // 10 000 to 298 000 units, in thousandths.
    static int scaled(int value) { return (10000 + 9 * value) * 1000; }

    random_numbers random_;
    std::string text_;
    int walk_x_ = max_coordinate / 2;
    int walk_y_ = max_coordinate / 2;
    int drift_x_ = 0;
    int drift_y_ = 0;
};

// Each writer appends one element of its style: a few instructions that
// leave the pen in absolute mode, so that any element, of any style, may
// follow. A style's end lifts the pen.

// The benchmark drawing; see the top of the file.
void write_realistic(drawing& out)
{
    std::string& text = out.text();
    const int kind = out.between(1, 100);
    if (kind <= 75) {
        text += "PU";
        out.random_point(0, max_coordinate);
        text += ";PD";
        out.random_points(out.between(2, 12), 0, max_coordinate);
        text += ";";
    } else if (kind <= 85) {
        text += "PA";
        out.random_point(0, max_coordinate);
        text += ";";
    } else if (kind <= 93) {
        // A relative stroke; PA afterwards so later moves are positions again.
        text += "PU;PA";
        out.random_point(0, max_coordinate);
        text += ";PD;PR";
        out.random_points(out.between(2, 8), -999, 999);
        text += ";PU;PA;";
    } else if (kind <= 97) {
        text += "LBPart ";
        out.number(out.between(1, 99999));
        text += " rev. ";
        text += static_cast<char>('A' + out.between(0, 25));
        text += '\x03';
    } else {
        text += "SP";
        out.number(out.between(1, 8));
        text += ";";
    }
    text += "\r\n";
}

// A pen-up move to a new outline and a stroke through `count` points in one
// list: `move`, the start, `draw`, the points, `end`. The numbers are
// separated by `separator`.
void write_outline(drawing& out, std::string_view move, std::string_view draw, int count,
                   char separator, std::string_view end)
{
    out.jump();
    out.text() += move;
    out.walk_point(separator);
    out.text() += draw;
    out.walk_points(count, separator);
    out.text() += end;
}

// PU29,7311;PD34,7310,38,7306,...; a whole outline in one list, no line ends.
void write_compact(drawing& out)
{
    write_outline(out, "PU", ";PD", out.between(8, 64), ',', ";");
}

// A pen-up move and a stroke of one pair per instruction, each instruction
// followed by `end`: the terminator, with or without a line end.
void write_one_pair_each(drawing& out, std::string_view end)
{
    out.jump();
    out.text() += "PU";
    out.walk_point(',');
    out.text() += end;
    for (int i = out.between(2, 24); i > 0; --i) {
        out.step();
        out.text() += "PD";
        out.walk_point(',');
        out.text() += end;
    }
}

// PU0,6800; CR LF PD0,6760; CR LF
void write_one_pair(drawing& out)
{
    write_one_pair_each(out, ";\r\n");
}

// PD1499,5361;PD1319,5329;
void write_no_line_ends(drawing& out)
{
    write_one_pair_each(out, ";");
}

// PD7,4 CR LF ;PD7,6800 CR LF ; the line end inside the list, before its end.
void write_crlf_before_terminator(drawing& out)
{
    write_one_pair_each(out, "\r\n;");
}

// A PA to the wandering position, sometimes with a blank after the mnemonic.
void blank_pa(drawing& out)
{
    out.text() += out.between(0, 3) == 0 ? "PA " : "PA";
    out.walk_point(',');
    out.text() += ';';
}

// Up to two blanks between instructions.
void blanks_between(drawing& out)
{
    out.text().append(static_cast<std::size_t>(out.between(0, 2)), ' ');
}

// PU;PA243,397;PD;  PA246,397;  PU; with blanks between instructions and
// after mnemonics.
void write_blanks(drawing& out)
{
    out.jump();
    out.text() += "PU;";
    blank_pa(out);
    out.text() += "PD;";
    for (int i = out.between(1, 6); i > 0; --i) {
        blanks_between(out);
        out.step();
        blank_pa(out);
    }
    blanks_between(out);
    out.text() += "PU;\r\n";
}

// PU;PA 10 20;PD;PA 30 40 50 60; values separated by spaces alone.
void write_spaces(drawing& out)
{
    write_outline(out, "PU;PA ", ";PD;PA ", out.between(2, 12), ' ', ";\r\n");
}

// PU;PA271465.844,12075.200; LF PD; LF then a PA a line; the converter
// drops the fractions and wraps the large values.
void write_decimals(drawing& out)
{
    out.jump();
    out.text() += "PU;PA";
    out.walk_decimal_point();
    out.text() += ";\nPD;\n";
    for (int i = out.between(1, 8); i > 0; --i) {
        out.step();
        out.text() += "PA";
        out.walk_decimal_point();
        out.text() += ";\n";
    }
}

// Short strokes among frequent labels and pen changes, the way annotated
// instrument plots are written: LBJun 24 2024 ETX, SP2;
void write_labels(drawing& out)
{
    static constexpr std::array<std::string_view, 8> words = {
        "Part ",   "CH",
        "Jun 24 ", "Mon 21:30:",
        "Sheet ",  "SECTION A-A; scale 1:",
        "R",       "Drawn by J. Smith, rev. "};
    std::string& text = out.text();
    const int kind = out.between(1, 100);
    if (kind <= 45) {
        write_outline(out, "PU", ";PD", out.between(1, 4), ',', ";\r\n");
    } else if (kind <= 85) {
        out.step();
        text += "PU;PA";
        out.walk_point(',');
        text += ";LB";
        text += words[static_cast<std::size_t>(out.between(0, static_cast<int>(words.size()) - 1))];
        out.number(out.between(1, 9999));
        text += "\x03\r\n";
    } else {
        text += "SP";
        out.number(out.between(1, 8));
        text += ";\r\n";
    }
}

// pu;pr10,-20;pd;pr30,5,...; lower case, and a closed outline of relative
// offsets, so that the pen comes back to where the outline began.
void write_lower_relative(drawing& out)
{
    std::string& text = out.text();
    text += "pu;pr";
    out.relative_move();
    text += ";pd;pr";
    int sum_x = 0;
    int sum_y = 0;
    for (int i = out.between(2, 8); i > 0; --i) {
        const int dx = out.between(-999, 999);
        const int dy = out.between(-999, 999);
        out.point(dx, dy);
        text += ',';
        sum_x += dx;
        sum_y += dy;
    }
    out.point(-sum_x, -sum_y);
    text += ";\n";
}

void write_mix(drawing& out);

struct style {
    std::string_view name;
    std::string_view begin;  // before the first element, and before each segment of a mix
    std::string_view end;    // after the last element, and after each segment of a mix
    void (*write)(drawing&);
};

// The first is the default, and mix, which draws on all the others, is last.
constexpr std::array styles = {
    style{"realistic", "IN;SP1;\r\n", "PU;SP0;IN;\r\n", write_realistic},
    style{"compact", "IN;SP1;", "SP0;PU0,0;IN;", write_compact},
    style{"one-pair", "IN;\r\nSP1;\r\n", "PU;\r\nSP0;\r\n", write_one_pair},
    style{"no-line-ends", "IN;SP1;", "PU;SP0;", write_no_line_ends},
    style{"blanks", "IN;PA;SP1;PU;\r\n", "PU;SP0;\r\n", write_blanks},
    style{"crlf-before-terminator", "IN;\r\nPA;\r\n;", "PU\r\n;SP0\r\n;",
          write_crlf_before_terminator},
    style{"spaces", "IN;SP1;\r\n", "PU;SP0;\r\n", write_spaces},
    style{"decimals", "IN;\nPU;SP2;\n", "PU;SP0;\n", write_decimals},
    style{"labels", "IN;SP1;\r\n", "PU;SP0;\r\n", write_labels},
    style{"lower-relative", "in;sp1;pu;pa16000,16000;\n", "pu;pa;sp0;\n", write_lower_relative},
    style{"mix", "", "", write_mix},
};

// One segment of 2 to 8 KiB in one of the other styles, chosen at random.
void write_mix(drawing& out)
{
    const style& chosen =
        styles[static_cast<std::size_t>(out.between(0, static_cast<int>(styles.size()) - 2))];
    const std::size_t end = out.text().size() + static_cast<std::size_t>(out.between(2048, 8192));
    out.text() += chosen.begin;
    while (out.text().size() < end) {
        chosen.write(out);
    }
    out.text() += chosen.end;
}

const style* find_style(std::string_view name)
{
    for (const style& candidate : styles) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    return nullptr;
}

long long parse_size(std::string_view word)
{
    const std::string digits(word);
    char* end = nullptr;
    long long size = std::strtoll(digits.c_str(), &end, 10);
    const std::string_view unit(end);
    if (end == digits.c_str()) {
        return -1;
    }
    if (unit == "K" || unit == "k") {
        size *= 1024;
    } else if (unit == "M" || unit == "m") {
        size *= 1024LL * 1024;
    } else if (!unit.empty()) {
        return -1;
    }
    return size;
}

int usage()
{
    (void)std::fputs("usage: generate_drawing SIZE[K|M] [SEED] [STYLE]\n"
                     "       generate_drawing --style STYLE SIZE[K|M] [SEED]\n"
                     "       generate_drawing --list-styles\n"
                     "styles:",
                     stderr);
    for (const style& each : styles) {
        (void)std::fprintf(stderr, " %.*s", static_cast<int>(each.name.size()), each.name.data());
    }
    (void)std::fputs("\n", stderr);
    return 2;
}

int list_styles()
{
    for (const style& each : styles) {
        (void)std::fprintf(stdout, "%.*s\n", static_cast<int>(each.name.size()), each.name.data());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.size() == 1 && words[0] == "--list-styles") {
        return list_styles();
    }
    std::string_view style_name;
    for (auto word = words.begin(); word != words.end(); ++word) {
        if (*word == "--style" && word + 1 != words.end()) {
            style_name = word[1];
            words.erase(word, word + 2);
            break;
        }
    }
    if (style_name.empty() && words.size() == 3) {
        style_name = words[2];
        words.pop_back();
    }
    const style* chosen = find_style(style_name.empty() ? styles[0].name : style_name);
    const long long size = words.empty() ? -1 : parse_size(words[0]);
    if (words.empty() || words.size() > 2 || size < 0 || chosen == nullptr) {
        return usage();
    }
    const std::uint64_t seed =
        words.size() > 1 ? std::strtoull(std::string(words[1]).c_str(), nullptr, 10) : 1;

    drawing out(seed);
    out.text() = chosen->begin;
    long long written = 0;
    while (written < size) {
        while (out.text().size() < 60000 &&
               written + static_cast<long long>(out.text().size()) < size) {
            chosen->write(out);
        }
        if (std::fwrite(out.text().data(), 1, out.text().size(), stdout) != out.text().size()) {
            return 1;
        }
        written += static_cast<long long>(out.text().size());
        out.text().clear();
    }
    (void)std::fwrite(chosen->end.data(), 1, chosen->end.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
