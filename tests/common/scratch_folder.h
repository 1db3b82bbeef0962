// A folder of its own for each test, removed when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/test_name.h"

namespace selvano::testing_support {

class ScratchFolder {
  public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("selvano-" + std::to_string(::getpid()) + "-" + CurrentTestName())) {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file in the folder, replacing it or adding to its end; returns its path.
    std::string Write(const std::string& name, const std::string& content,
                      std::ios::openmode mode = std::ios::trunc) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary | std::ios::out | mode) << content;
        return file.string();
    }

  private:
    std::filesystem::path path_;
};

}  // namespace selvano::testing_support
