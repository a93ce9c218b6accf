#include "history/HistorySync.h"

#include <map>

#include "data/ArchiveJournal.h"

namespace vkm {
namespace {

// The newest link of each download the journal names; of two as new, the later line.
std::vector<JournalEntry> LatestLinks(const QString& archiveFolder) {
    std::map<QString, JournalEntry> latest;
    for (JournalEntry& entry : ReadJournal(archiveFolder)) {
        if (entry.kind != JournalEntry::Kind::Link) continue;
        const auto known = latest.find(entry.identity);
        if (known == latest.end() || known->second.when <= entry.when)
            latest[entry.identity] = std::move(entry);
    }
    std::vector<JournalEntry> links;
    for (auto& [identity, entry] : latest) links.push_back(std::move(entry));
    return links;
}

}  // namespace

SyncReport SyncWithArchive(HistoryStore& history, const QString& archiveFolder) {
    SyncReport report;
    for (FileImport& file :
         ImportOdbFiles(history, OdbFilesAmong({archiveFolder}), archiveFolder)) {
        if (!file.result.error.isEmpty()) {
            report.failed.push_back(std::move(file));
        } else if (file.result.added) {
            ++report.downloadsAdded;
        }
    }
    for (const JournalEntry& link : LatestLinks(archiveFolder)) {
        switch (history.ReplayLink(link)) {
            case HistoryStore::Replay::Made:
                ++report.linksMade;
                break;
            case HistoryStore::Replay::Failed:
                report.linkError = history.Error();
                return report;
            case HistoryStore::Replay::AsNew:
            case HistoryStore::Replay::NoDownload:
                break;
        }
    }
    return report;
}

}  // namespace vkm
