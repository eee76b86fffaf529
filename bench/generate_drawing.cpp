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

    // Plotter coordinates of up to five digits, the way drawings use them.
    int coordinate() { return random_.between(0, 32000); }

    void add_element()
    {
        const int kind = random_.between(1, 100);
        if (kind <= 75) {
            text_ += "PU";
            point(coordinate(), coordinate());
            text_ += ";PD";
            const int points = random_.between(2, 12);
            for (int i = 0; i < points; ++i) {
                if (i != 0) {
                    text_ += ',';
                }
                point(coordinate(), coordinate());
            }
            text_ += ";";
        } else if (kind <= 85) {
            text_ += "PA";
            point(coordinate(), coordinate());
            text_ += ";";
        } else if (kind <= 93) {
            // A relative stroke; PA afterwards so later moves are positions again.
            text_ += "PU;PA";
            point(coordinate(), coordinate());
            text_ += ";PD;PR";
            const int offsets = random_.between(2, 8);
            for (int i = 0; i < offsets; ++i) {
                if (i != 0) {
                    text_ += ',';
                }
                point(random_.between(-999, 999), random_.between(-999, 999));
            }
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
