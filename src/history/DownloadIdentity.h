#pragma once
// What makes two downloads the same: their newest record's instant, interval, channel count
// and readings, whatever file they came from. A SHA-256 of those, in hex.
#include <QString>

#include "data/DownloadStore.h"

namespace vkm {

QString DownloadIdentity(const DownloadStore& store);

}  // namespace vkm
