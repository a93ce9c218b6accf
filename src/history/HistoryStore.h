#pragma once
// The history of downloads: every download once, its records, the sites downloads are
// linked to with the constants used, and a site's series. One connection per object, used
// on the thread that made it; SQL only with bound parameters.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "data/ArchiveJournal.h"
#include "data/Conversion.h"
#include "data/DownloadStore.h"
#include "history/HistoryTarget.h"
#include "history/RecordInsertion.h"
#include "history/SiteSeries.h"
#include "history/SiteSummaries.h"
#include "history/SqlTransaction.h"

namespace vkm {

struct ImportResult {
    qint64 downloadId = 0;  // 0 when it failed
    bool added = false;     // false: the same download was there already
    QString error;          // in Czech when it failed
    // A file's reference known only to the minute, as the history knows it exactly; invalid
    // when the history did not know the download.
    QDateTime exactReference;
};

// A download of the history by its id and the exact instant of the newest reading it
// holds (the reference instant of a whole download).
struct KnownDownload {
    qint64 id = 0;
    QDateTime newest;
};

// The site a download is linked to and the constants it is converted with.
struct SiteLink {
    QString objekt;  // empty: linked to no site
    Conversion constants;

    // Linked to `site` with the same constants for `channels` channels.
    bool Is(const QString& site, const Conversion& with, int channels) const;
};

// A file of an archive folder as a sync saw it.
struct SyncedFile {
    QString name;
    qint64 size = 0;
    qint64 modifiedMs = 0;  // since the epoch

    friend bool operator<(const SyncedFile& a, const SyncedFile& b) {
        return std::tie(a.name, a.size, a.modifiedMs) < std::tie(b.name, b.size, b.modifiedMs);
    }
};

struct DownloadSummary {
    qint64 id = 0;
    QDateTime reference;  // the newest record, with the UTC offset then in force
    QString source;       // "logger" or "file"
    int loggerType = 0;
    int channels = 0;
    int intervalSeconds = 0;
    int records = 0;
    bool complete = false;
    int expectedCount = 0;
    int receivedCount = 0;
    QString archiveName;
};

class HistoryStore {
  public:
    // Connects to `target` and makes or updates its tables; IsOpen() tells whether it worked.
    // Links are written first to the journal in `archiveFolder` (none when it is empty).
    explicit HistoryStore(const HistoryTarget& target, QString archiveFolder = {});
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    bool IsOpen() const { return open_; }
    // A SQLite file that failed its check at opening.
    bool Damaged() const { return damaged_; }
    // Why the last operation failed, in Czech.
    const QString& Error() const { return error_; }
    const HistoryTarget& Target() const { return target_; }

    // Stores the download's complete records in one transaction, unless the same download
    // is there already. `archiveName` names its archive copy.
    ImportResult Import(const DownloadStore& store, const QString& archiveName,
                        const ImportProgress& progress = {});
    // The download of `identity` (DownloadIdentity): its id, 0 when there is none, nothing
    // on failure (see Error()).
    std::optional<qint64> DownloadWith(const QString& identity);
    // The download with the readings of `store` whose newest reading lies in the local
    // minute of store's reference, in either pass of an hour the clock showed twice: the same
    // download as a file whose header gives only that minute. Nothing when there is none or
    // it failed.
    std::optional<KnownDownload> DownloadInMinute(const DownloadStore& store);
    // Links the download to the site `objekt` with the constants of its `channels`
    // channels, replacing an earlier link; the journal keeps it first. False on failure
    // (see Error()).
    bool LinkSite(qint64 downloadId, const QString& objekt, const Conversion& constants,
                  int channels);
    // Makes the link of a journal entry unless the download's link is as new; the journal is
    // not written again.
    enum class Replay { Made, AsNew, NoDownload, Failed };
    Replay ReplayLink(const JournalEntry& entry);
    // Adds the sites `objekts` that are not there yet; false on failure (see Error()).
    bool AddSites(const QStringList& objekts);
    // The site of the download and its constants; nothing on failure (see Error()).
    std::optional<SiteLink> LinkOf(qint64 downloadId);

    // The archive files a sync took in whole; nothing on failure (see Error()).
    std::optional<std::vector<SyncedFile>> SyncedFiles();
    // Adds `files` to them; false on failure (see Error()).
    bool MarkSynced(const std::vector<SyncedFile>& files);

    std::optional<std::vector<SiteSummary>> Sites();
    // The downloads of the site `objekt`, oldest first; those of no site when it is empty.
    std::optional<std::vector<DownloadSummary>> Downloads(const QString& objekt);
    // The series of `objekt` between the two instants (seconds since the epoch, inclusive).
    std::optional<SiteSeries> Series(const QString& objekt, qint64 fromUtc, qint64 toUtc);

  private:
    void OpenSqlite();
    void OpenPostgres();
    // Connects db_ to the server; false with error_ set when it cannot.
    bool ConnectPostgres();
    // After a failed operation: the server's connection was lost and is made anew. False
    // when it works (the failure was the operation's own) or cannot be made again.
    bool Reconnected();
    // Runs `operation`, and once more when it failed because the connection was lost. A
    // statement that fails (SqlFailure) gives the result's empty value and its reason.
    template <typename Operation>
    auto Reconnecting(const Operation& operation) {
        auto result = Attempt(operation);
        if (error_.isEmpty() || !Reconnected()) return result;
        return Attempt(operation);
    }
    template <typename Operation>
    auto Attempt(const Operation& operation) -> decltype(operation()) {
        error_.clear();
        try {
            return operation();
        } catch (const SqlFailure& failure) {
            error_ = DatabaseReason(failure.error);
            return {};
        }
    }

    ImportResult ImportOnce(const DownloadStore& store, const QString& archiveName,
                            const ImportProgress& progress);
    // Throws SqlFailure when they cannot be read.
    std::vector<SeriesDownload> SeriesDownloads(const QString& objekt);
    // Links in one transaction; with `onlyOverOlder` an existing link as new stays, which
    // gives false with Error() empty.
    bool StoreLink(qint64 downloadId, const JournalEntry& link, bool onlyOverOlder);

    HistoryTarget target_;
    QString archiveFolder_;
    QString connection_;
    QSqlDatabase db_;
    bool open_ = false;
    bool damaged_ = false;
    QString error_;
};

}  // namespace vkm
