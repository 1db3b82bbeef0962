// make_sample_log FILE MEGABYTES: writes a generated beacon log for timing runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sample_log.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: make_sample_log FILE MEGABYTES\n");
        return 2;
    }
    // The megabyte count is shifted left by 20 to give bytes: "50" gives 52,428,800. An unparsable
    // argument gives 0.
    const std::string log = selvano::bench::SampleLog(std::strtoul(argv[2], nullptr, 10) << 20);
    std::FILE* file = std::fopen(argv[1], "wb");
    // An open, short write or close failure is reported with the file name and exits 1.
    if (file == nullptr || std::fwrite(log.data(), 1, log.size(), file) != log.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
