// Runs the fuzz target without libFuzzer, for compilers that lack it: every
// file named (directories are searched) is run as it is, then, for the given
// seconds, copies of them with random bytes changed, inserted or removed.
//
//   pattern_file_fuzz_plain [-seconds=N] FILE_OR_DIRECTORY...

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Defined by the fuzz target linked with this driver. A finding aborts the process there, so a
// return means the input passed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

void Run(const Input& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

Input ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Collect(const std::filesystem::path& path, std::vector<Input>& seeds)
{
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) seeds.push_back(ReadFile(entry.path()));
    } else {
        seeds.push_back(ReadFile(path));
    }
}

// Bytes that matter to the reader, so mutations reach its paths sooner.
constexpr std::string_view Interesting = "0123456789+-.eE, \t\r\n\xC2\xA0\xEF\xBB\xBF\xFF";

// Works on its own copy, so the seed it came from stays as it is for later rounds.
Input Mutated(Input input, std::mt19937_64& random)
{
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        // May be one past the last byte, so that an insertion can also append; a change or removal
        // drawn there does nothing.
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        // Half the bytes come from the list above, the rest can be any byte at all.
        const auto byte = static_cast<std::uint8_t>(random() % 2 ? Interesting[random() % Interesting.size()]
                                                                 : static_cast<char>(random()));
        switch (random() % 3) {
        case 0:
            if (at < input.size()) input[at] = byte;
            break;
        case 1:
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), byte);
            break;
        default:
            if (at < input.size()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return input;
}

}   // namespace

int main(int argc, char** argv)
{
    double seconds = 0;
    std::vector<Input> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("-seconds="))
            seconds = std::stod(argument.substr(9));
        else
            Collect(argument, seeds);
    }
    // Without a file named, one empty seed gives the mutations something to grow from and keeps
    // the remainder by seeds.size() below from dividing by zero.
    if (seeds.empty()) seeds.push_back({});
    // Seeds run unchanged first, so with no -seconds given the files named are still replayed
    // once.
    for (const Input& seed : seeds) Run(seed);

    std::mt19937_64 random(std::random_device{}());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < end) {
        // The clock is read once per thousand runs, so the loop may overrun its time by part of a
        // batch.
        for (int batch = 0; batch < 1000; ++batch, ++runs)
            Run(Mutated(seeds[random() % seeds.size()], random));
    }
    // Reached only when no run aborted.
    std::printf("pattern-file fuzz: %llu runs, no finding\n", static_cast<unsigned long long>(runs));
    return 0;
}
