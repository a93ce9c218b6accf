#include "history/OdbFileImport.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "data/OdbReader.h"
#include "data/SiteList.h"

namespace vkm {
namespace {

// The file's readings as a download value, and the note on its reference time; empty
// with `error` set when it is no ODB file.
std::unique_ptr<DownloadStore> LoadOdbFile(const QString& path, QString& error, QString& note) {
    const OdbFile read = ReadOdbFile(path);
    if (!read.parse.fault.isEmpty()) {
        error = read.parse.fault;
        return nullptr;
    }
    auto store = std::make_unique<DownloadStore>();
    note = ReferenceNote(LoadOdb(read.parse.contents, path, *store));
    return store;
}

FileImport ImportOne(HistoryStore& history, const QString& path,
                     const std::optional<SiteRow>& site) {
    FileImport outcome{path, {}, {}};
    QString error;
    const auto store = LoadOdbFile(path, error, outcome.note);
    if (!store) {
        outcome.result.error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error);
        return outcome;
    }
    outcome.result = history.Import(*store, QFileInfo(path).fileName());
    if (outcome.result.downloadId == 0 || !site) return outcome;
    Conversion constants;
    TakeSiteConstants(*site, store->DataChannelCount, constants);
    if (!history.LinkSite(outcome.result.downloadId, SiteName(*site), constants,
                          store->DataChannelCount)) {
        outcome.result.error = history.Error();
    }
    return outcome;
}

}  // namespace

QStringList OdbFilesAmong(const QStringList& paths) {
    QStringList files;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        const QDir folder(path);
        for (const QString& name :
             folder.entryList({QStringLiteral("*.odb")}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    return files;
}

std::vector<FileImport> ImportOdbFiles(HistoryStore& history, const QStringList& files,
                                       const std::optional<SiteRow>& site) {
    std::vector<FileImport> outcomes;
    for (const QString& path : files) outcomes.push_back(ImportOne(history, path, site));
    return outcomes;
}

std::vector<FileImport> RebuildFromArchive(HistoryStore& history, const QString& archiveFolder) {
    std::vector<FileImport> failed;
    for (FileImport& outcome : ImportOdbFiles(history, OdbFilesAmong({archiveFolder}))) {
        if (!outcome.result.error.isEmpty()) failed.push_back(std::move(outcome));
    }
    return failed;
}

}  // namespace vkm
