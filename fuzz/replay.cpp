// Runs a fuzz target on saved inputs, without libFuzzer: on each file named, and on every file of
// each folder named, in name order. For a platform the fuzzer does not reach (Windows, under Wine).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Resolves all arguments into one list of files, then reads each file whole and passes its bytes
// to the target linked in. No input runs until every argument has been resolved, so a mistyped
// name ends the run with 2 first. The target's return value is ignored: a failure shows only by
// ending the process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path named = fs::u8path(argv[i]);
        std::error_code error;
        if (fs::is_directory(named, error)) {
            std::vector<fs::path> inside;
            for (const fs::directory_entry& entry : fs::directory_iterator(named, error))
                if (entry.is_regular_file()) inside.push_back(entry.path());
            // Directory iteration has no set order. Only this folder's files are sorted; the
            // arguments keep theirs, so "b a" runs b's files before a's.
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(named, error)) {
            files.push_back(named);
        } else {
            std::fprintf(stderr, "replay: no input at %s\n", argv[i]);
            return 2;
        }
    }
    // Also reached when every folder named held no regular files.
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs given\n");
        return 2;
    }
    for (const fs::path& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        // Catches a file that did not open; an empty one passes and runs as zero bytes.
        if (!stream.good() && !stream.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.u8string().c_str());
            return 2;
        }
        // Printed before the call, so that if the target ends the process, the last name shown is
        // the input that did it.
        std::fprintf(stderr, "replay: %s\n", file.u8string().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs, none failed\n", files.size());
    return 0;
}
