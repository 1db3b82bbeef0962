// The file that --output names, written as a new file unless the user lets it replace one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/expected.h"

namespace selvano::cli {

class OutputFile {
  public:
    // Opens path for the records. A name that is free is made a new file. A regular file
    // already there is replaced only when replace is set (--force), and never when it is
    // one of the inputs, which would be emptied before it is read. Something that is no
    // regular file (a device such as /dev/null or NUL, a named pipe) is written as it is.
    static Expected<OutputFile, std::string> Open(const std::string& path, bool replace,
                                                  const std::vector<std::string>& inputs);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();

    std::FILE* Stream() const { return stream_; }

    // Closes the file; false, with errno set, when what was written did not reach it.
    bool Close();

  private:
    explicit OutputFile(std::FILE* stream) : stream_(stream) {}
    std::FILE* stream_;
};

}  // namespace selvano::cli
