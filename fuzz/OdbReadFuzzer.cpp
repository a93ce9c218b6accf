// Reads arbitrary bytes as an ODB file and, when they pass, loads them as a download
// value. Any read or write outside a buffer, or a refused file that still counts as
// loaded, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/OdbReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vkm::OdbParse parse = vkm::ParseOdb(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!parse.fault.isEmpty()) {
        if (!parse.contents.readings.empty()) std::abort();
        return 0;
    }
    const vkm::OdbDownload loaded = vkm::LoadOdb(parse.contents, QStringLiteral("fuzz.odb"));
    const vkm::DownloadStore& store = *loaded.download;
    if (store.ReadingCount < 0 || store.ReadingCount > vkm::kMaxOdbReadings) std::abort();
    if (!store.RefInstant.isValid()) std::abort();
    for (int k = 1; k <= store.ReadingCount; ++k) {
        if (store.Reading(k) != parse.contents.readings[static_cast<std::size_t>(k - 1)])
            std::abort();
    }
    return 0;
}
