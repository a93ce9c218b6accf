#pragma once
// A folder of the fuzzer's own for the files of one input, emptied after every input
// (libFuzzer ends without running exit handlers). Reports of the engine are dropped.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vkm::fuzz {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("vkm-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline std::string ScratchPath(const std::string& name) {
    return (ScratchFolder() / name).string();
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct EmptiedAfterInput {
    ~EmptiedAfterInput() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
};

}  // namespace vkm::fuzz
