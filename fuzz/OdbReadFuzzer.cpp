// Reads arbitrary bytes as an ODB file and, when they pass, loads them into a download
// store. Any read or write outside a buffer, or a refused file that still counts as
// loaded, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "data/OdbReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto store = std::make_unique<vkm::DownloadStore>();
    const vkm::OdbParse parse = vkm::ParseOdb(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parse.fault.isEmpty()) {
        if (!parse.contents.readings.empty()) std::abort();
        return 0;
    }
    vkm::LoadOdb(parse.contents, QStringLiteral("fuzz.odb"), *store);
    if (store->ReadingCount < 0 || store->ReadingCount > vkm::kMaxOdbReadings) std::abort();
    if (!store->RefInstant.isValid()) std::abort();
    for (int k = 1; k <= store->ReadingCount; ++k) {
        if (store->Reading(k) != parse.contents.readings[static_cast<std::size_t>(k - 1)])
            std::abort();
    }
    return 0;
}
