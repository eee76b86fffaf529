// Writes a deterministic, realistic HPGL drawing of about SIZE bytes to
// standard output: mostly short polylines (PU to a start, PD through 2 to 12
// points), some absolute moves, relative strokes with negative offsets,
// labels and pen changes, with CR LF line ends. The same size and seed always
// give the same bytes.
//
//     generate_drawing SIZE [SEED]      (SIZE may end in K or M)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

class drawing {
public:
    explicit drawing(std::uint64_t seed) : random_(seed) {}

    void number(int value)
    {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text_.append(digits, end);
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

    void add_element()
    {
        const int kind = random_.between(1, 100);
        if (kind <= 75) {
            text_ += "PU";
            random_point(0, max_coordinate);
            text_ += ";PD";
            random_points(random_.between(2, 12), 0, max_coordinate);
            text_ += ";";
        } else if (kind <= 85) {
            text_ += "PA";
            random_point(0, max_coordinate);
            text_ += ";";
        } else if (kind <= 93) {
            // A relative stroke; PA afterwards so later moves are positions again.
            text_ += "PU;PA";
            random_point(0, max_coordinate);
            text_ += ";PD;PR";
            random_points(random_.between(2, 8), -999, 999);
            text_ += ";PU;PA;";
        } else if (kind <= 97) {
            text_ += "LBPart ";
            number(random_.between(1, 99999));
            text_ += " rev. ";
            text_ += static_cast<char>('A' + random_.between(0, 25));
            text_ += '\x03';
        } else {
            text_ += "SP";
            number(random_.between(1, 8));
            text_ += ";";
        }
        text_ += "\r\n";
    }

    std::string& text() { return text_; }

private:
    random_numbers random_;
    std::string text_;
};

long long parse_size(const char* word)
{
    char* end = nullptr;
    long long size = std::strtoll(word, &end, 10);
    const std::string_view unit(end);
    if (unit == "K" || unit == "k") {
        size *= 1024;
    } else if (unit == "M" || unit == "m") {
        size *= 1024LL * 1024;
    } else if (!unit.empty()) {
        return -1;
    }
    return size;
}

}  // namespace

int main(int argc, char** argv)
{
    const long long size = argc > 1 ? parse_size(argv[1]) : -1;
    if (argc < 2 || argc > 3 || size < 0) {
        (void)std::fputs("usage: generate_drawing SIZE[K|M] [SEED]\n", stderr);
        return 2;
    }
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;

    drawing out(seed);
    out.text() = "IN;SP1;\r\n";
    long long written = 0;
    while (written < size) {
        while (out.text().size() < 60000 &&
               written + static_cast<long long>(out.text().size()) < size) {
            out.add_element();
        }
        if (std::fwrite(out.text().data(), 1, out.text().size(), stdout) != out.text().size()) {
            return 1;
        }
        written += static_cast<long long>(out.text().size());
        out.text().clear();
    }
    (void)std::fputs("PU;SP0;IN;\r\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
