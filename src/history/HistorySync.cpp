/*
 * Compares the *.odb files of a folder with the list of files the history has taken before,
 * imports those that differ and then replays the links of the folder's journal. Copies go first,
 * because a link can be made only for a download the history holds. What was taken in whole is
 * marked at the end; a copy or journal left unmarked is read again by the next sync.
 */
#include "history/HistorySync.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <set>

#include "data/ArchiveJournal.h"

namespace vkm {
namespace {

SyncedFile SeenAs(const QFileInfo& file) {
    return {file.fileName(), file.size(), file.lastModified().toMSecsSinceEpoch()};
}

struct JournalLinks {
    std::vector<JournalEntry> latest;  // of each download; of two as new, the later line
    QStringList sites;                 // every site a link named, also one left since
};

JournalLinks LinksOf(const QString& archiveFolder) {
    std::map<QString, JournalEntry> latest;
    JournalLinks links;
    for (JournalEntry& entry : ReadJournal(archiveFolder)) {
        if (entry.kind != JournalEntry::Kind::Link) continue;
        if (!links.sites.contains(entry.objekt)) links.sites << entry.objekt;
        const auto known = latest.find(entry.identity);
        // A link replaces the known one only when it is as new or newer: of times 5, 9 and 7 for
        // one identity, 9 replaces 5 and 7 is dropped.
        if (known == latest.end() || known->second.when <= entry.when)
            latest[entry.identity] = std::move(entry);
    }
    for (auto& [identity, entry] : latest) links.latest.push_back(std::move(entry));
    return links;
}

// Makes the journal's sites and links; true when each of them is in the history now.
bool ReplayJournal(HistoryStore& history, const QString& archiveFolder, SyncReport& report) {
    const JournalLinks links = LinksOf(archiveFolder);
    if (!history.AddSites(links.sites)) {
        report.linkError = history.Error();
        return false;
    }
    bool whole = true;
    for (const JournalEntry& link : links.latest) {
        switch (history.ReplayLink(link)) {
            case HistoryStore::Replay::Made:
                ++report.linksMade;
                break;
            case HistoryStore::Replay::Failed:
                report.linkError = history.Error();
                return false;
            case HistoryStore::Replay::NoDownload:
                // No error is reported for a link without its download, but the false result keeps
                // the journal unmarked, so a later sync replays it, when the copy may have
                // arrived.
                whole = false;
                break;
            case HistoryStore::Replay::AsNew:
                break;
        }
    }
    return whole;
}

}  // namespace

SyncReport SyncWithArchive(HistoryStore& history, const QString& archiveFolder, SyncScope scope) {
    SyncReport report;
    std::set<SyncedFile> synced;
    if (scope == SyncScope::New) {
        // Unknown when the list cannot be read: then everything is read again.
        const auto known = history.SyncedFiles();
        if (known) synced.insert(known->begin(), known->end());
    }
    const QDir folder(archiveFolder);
    QStringList unread;
    // Runs parallel to unread, so seen[i] describes the file behind imports[i]. Taken before the
    // import: a copy that changes meanwhile no longer matches its mark and is read again.
    std::vector<SyncedFile> seen;
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*.odb")}, QDir::Files, QDir::Name)) {
        SyncedFile copy = SeenAs(file);
        if (synced.count(copy) != 0) continue;
        unread << file.filePath();
        seen.push_back(std::move(copy));
    }
    std::vector<SyncedFile> taken;
    std::vector<FileImport> imports = ImportOdbFiles(history, unread, archiveFolder);
    for (std::size_t i = 0; i < imports.size(); ++i) {
        if (!imports[i].result.error.isEmpty()) {
            report.failed.push_back(std::move(imports[i]));
            continue;
        }
        if (imports[i].result.added) ++report.downloadsAdded;
        taken.push_back(seen[i]);
    }
    const QFileInfo journalFile(folder.filePath(QString::fromLatin1(kJournalFileName)));
    // Also taken before its use, so a line appended during the replay changes the size and the
    // next sync replays the journal.
    const SyncedFile journal = SeenAs(journalFile);
    if (journalFile.exists() && (report.downloadsAdded > 0 || synced.count(journal) == 0)) {
        if (ReplayJournal(history, archiveFolder, report)) taken.push_back(journal);
    }
    // A list that cannot be written only costs the next sync the reading.
    history.MarkSynced(taken);
    return report;
}

}  // namespace vkm
