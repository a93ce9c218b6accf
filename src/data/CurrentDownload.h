#pragma once
// The download the program works on. A download or an opened file is made whole, then
// takes the place of the one before; whoever reads it sees a value that no one can change.
#include <QString>
#include <memory>

#include "data/DownloadStore.h"

namespace vkm {

using SharedDownload = std::shared_ptr<const DownloadStore>;

class CurrentDownload {
  public:
    // Nothing downloaded or opened yet until the first Replace.
    const DownloadStore& Value() const { return *value_; }
    // The same value, for whoever keeps it beyond the next Replace (the history's worker).
    const SharedDownload& Shared() const { return value_; }

    // A new download or opened file: the name "Ulož" suggested for the old one goes too.
    void Replace(SharedDownload download) {
        value_ = std::move(download);
        SuggestedFileName.clear();
    }
    // The same download known better (its exact reference instant from the history).
    void Refine(SharedDownload download) { value_ = std::move(download); }

    // The name "Ulož" offers: the chosen site's OBJEKT, then the file last saved.
    QString SuggestedFileName;

  private:
    SharedDownload value_ = std::make_shared<const DownloadStore>();
};

}  // namespace vkm
