#include "dbf/TemporaryFile.h"

#include <random>
#include <string>

#include "dbf/IndexLayout.h"

namespace vkm::dbf {

std::optional<TemporaryFile> CreateTemporaryBeside(const std::filesystem::path& target) {
    std::random_device random;
    // Another file may hold a name drawn: draw again, a few times, then give up.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path path = target;
        path += "-" + std::to_string(random()) + indexlayout::kTemporaryExtension;
        const std::u8string name = path.u8string();
        auto file =
            TableFile::Open(std::string(name.begin(), name.end()), TableFile::Mode::kCreateNew);
        if (file) return TemporaryFile{std::move(path), std::move(file)};
    }
    return std::nullopt;
}

}  // namespace vkm::dbf
