#pragma once
// The files of one input, in memory: every input gets a file layer of its own, in place
// while the input runs, so no run touches the disk or sees an earlier input's files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbf/MemoryFiles.h"

namespace vkm::fuzz {

// A file of the input's folder.
inline std::string ScratchPath(const std::string& name) {
    return "/fuzz/" + name;
}

class InputFiles {
  public:
    InputFiles() { files_.MakeFolder("/fuzz"); }
    InputFiles(const InputFiles&) = delete;
    InputFiles& operator=(const InputFiles&) = delete;

    void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
        files_.Put(path, std::string(reinterpret_cast<const char*>(data), size));
    }
    void Write(const std::string& path, const std::string& bytes) { files_.Put(path, bytes); }
    std::string Read(const std::string& path) const { return files_.Get(path).value_or(""); }

  private:
    dbf::MemoryFiles files_;
    dbf::UsingFiles using_{files_};
};

}  // namespace vkm::fuzz
