#include "dbf/TemporaryFile.h"

#include <random>
#include <string>

#include "dbf/IndexLayout.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbf {

std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target) {
    std::random_device random;
    // Another file may hold a name drawn: draw again, a few times, then give up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path path = target;
        path += "-" + std::to_string(random()) + indexlayout::kTemporaryExtension;
        auto file = TableFile::Open(Utf8FromPath(path), TableFile::Mode::kCreateNew);
        if (file) return TemporaryFile{std::move(path), std::move(file)};
    }
    return std::nullopt;
}

}  // namespace vkm::dbf
