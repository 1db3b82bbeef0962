// A temporary stream that holds given text, read from its start.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace selvano::testing_support {

using StreamHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

inline StreamHandle StreamHolding(const std::string& content) {
    StreamHandle file(std::tmpfile(), &std::fclose);
    std::fwrite(content.data(), 1, content.size(), file.get());
    std::rewind(file.get());
    return file;
}

}  // namespace selvano::testing_support
