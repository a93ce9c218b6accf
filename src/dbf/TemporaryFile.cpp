#include "dbf/TemporaryFile.h"

#include <cstdint>
#include <random>
#include <string>

#include "dbf/IndexLayout.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {
namespace {

// The random part of a name, from a generator seeded once a thread: opening the system's
// random source for each temporary cost more than writing a small index.
std::uint32_t RandomPart() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<std::uint32_t>(generator());
}

}  // namespace

std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target) {
    // Another file may hold a name drawn: draw again, a few times, then give up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path path = target;
        path += "-" + std::to_string(RandomPart()) + indexlayout::kTemporaryExtension;
        auto file = TableFile::Open(Utf8FromPath(path), TableFile::Mode::kCreateNew);
        if (file) return TemporaryFile{std::move(path), std::move(file)};
    }
    return std::nullopt;
}

}  // namespace vkm::dbf
