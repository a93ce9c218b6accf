/*
 * Keeps downloads, their records, their links to sites and the list of synced archive files in
 * SQLite or PostgreSQL through one connection per store. The constructor opens the database and
 * brings its tables up to date; only then is the store open, and otherwise error_ says why not.
 * Operations run inside Reconnecting and writes also inside RunInTransaction, with the reason of a
 * failure left in error_. An import is recognised by the download's identity, so taking the same
 * data twice adds nothing. A link goes to the archive's journal first and then to the database,
 * which lets ReplayLink make it again from the journal.
 */
#include "history/HistoryStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <memory>

#include "data/DownloadRecords.h"
#include "history/DownloadIdentity.h"
#include "history/HistorySchema.h"
#include "history/RecordInsertion.h"
#include "history/SeriesRecords.h"
#include "history/SiteSummaries.h"
#include "history/SqlTransaction.h"

namespace vkm {
namespace {

// SQLite's result codes of a file that is no database or a damaged one.
const QStringList kDamagedCodes = {QStringLiteral("11"), QStringLiteral("26")};

// Qt registers connections by name for the whole process, and a second one of the same name would
// replace the first. The counter is atomic because stores are also made in other threads; only
// uniqueness matters, so relaxed order is enough. The names run vkm-history-0, vkm-history-1 and
// so on.
QString NewConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("vkm-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString SourceName(DownloadSource source) {
    return source == DownloadSource::File ? QStringLiteral("file") : QStringLiteral("logger");
}

// The download's row, unless a download of the same identity is there: its id, or 0.
qint64 InsertDownload(QSqlDatabase& db, const DownloadStore& store, const QString& identity,
                      const QString& archiveName) {
    // On a conflict DO NOTHING returns no row, and that missing row is how the caller learns of a
    // duplicate. Generated ids start at 1, so 0 is free to mean none.
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("INSERT INTO downloads (identity, source, logger_type, channels,"
                                  " interval_seconds, reference_utc, reference_offset, complete,"
                                  " expected_count, received_count, record_count, first_utc,"
                                  " last_utc, archive_name, imported_utc)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                  " ON CONFLICT (identity) DO NOTHING RETURNING id"));
    // The values are bound by position and must follow the column list above exactly; a new column
    // needs its place in both.
    query.addBindValue(identity);
    query.addBindValue(SourceName(store.Source));
    query.addBindValue(store.LoggerType);
    query.addBindValue(static_cast<int>(store.DataChannelCount));
    query.addBindValue(store.IntervalSeconds);
    query.addBindValue(store.RefInstant.toSecsSinceEpoch());
    query.addBindValue(store.RefInstant.offsetFromUtc());
    query.addBindValue(store.Complete ? 1 : 0);
    query.addBindValue(store.ExpectedCount);
    query.addBindValue(store.ReadingCount);
    query.addBindValue(RecordCount(store));
    // Records count from 1, so these two are the instants of the first and the last. There must be
    // at least one record, which ImportFault checks before the import gets here.
    query.addBindValue(RecordUtc(store, 1));
    query.addBindValue(RecordUtc(store, RecordCount(store)));
    // A null string would go in as NULL.
    query.addBindValue(archiveName.isNull() ? QStringLiteral("") : archiveName);
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Gives 0 when no download has the identity, as InsertDownload does for a duplicate.
qint64 DownloadWithIdentity(QSqlDatabase& db, const QString& identity) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("SELECT id FROM downloads WHERE identity = ?"));
    query.addBindValue(identity);
    Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// An id without a row gives a null string, which LinkSite takes to mean that the download is not
// in the history.
QString IdentityOf(QSqlDatabase& db, qint64 downloadId) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("SELECT identity FROM downloads WHERE id = ?"));
    query.addBindValue(downloadId);
    Exec(query);
    return query.next() ? query.value(0).toString() : QString();
}

qint64 SiteId(QSqlDatabase& db, const QString& objekt) {
    QSqlQuery query(db);
    Prepare(query, QStringLiteral("SELECT id FROM sites WHERE objekt = ?"));
    query.addBindValue(objekt);
    Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// A row of link_constants read from column `first` on (channel, gain, shift) into
// `constants`; a row without a channel (a link with no constants) changes nothing.
void TakeChannelConstants(const QSqlQuery& query, int first, Conversion& constants) {
    // The LEFT JOIN gives NULL for a link without constants, and NULL reads as 0. The range check
    // drops it and also keeps the writes below within the channels the history has, 1 to
    // kHistoryChannels.
    const int channel = query.value(first).toInt();
    if (channel < 1 || channel > kHistoryChannels) return;
    constants.ChannelGain[channel] = query.value(first + 1).toDouble();
    constants.ChannelOffset[channel] = query.value(first + 2).toDouble();
}

// Runs a statement with one bound value per entry of `values`.
void Run(QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    // Values go to the question marks in the order of the list, so both must be kept in step.
    QSqlQuery query(db);
    Prepare(query, statement);
    for (const QVariant& value : values) query.addBindValue(value);
    Exec(query);
}

// A site already there keeps its row and id, so this can run before each link without a lookup
// first.
void AddSite(QSqlDatabase& db, const QString& objekt) {
    Run(db, QStringLiteral("INSERT INTO sites (objekt) VALUES (?) ON CONFLICT (objekt) DO NOTHING"),
        {objekt});
}

// Why the history cannot keep the download, or empty: its records hold the readings of at
// most 8 channels, and each needs its time.
QString ImportFault(const DownloadStore& store) {
    // The order matters: without a record or a valid reference instant there are no record times
    // for StampFault to judge, so this is ruled out first.
    if (RecordCount(store) < 1 || !store.RefInstant.isValid())
        return QStringLiteral("stažená data neobsahují žádný celý záznam");
    // The records table has columns raw1 to raw8 only, so a download of 9 channels is refused
    // whole rather than stored without its last one.
    if (store.DataChannelCount > kHistoryChannels) {
        return QStringLiteral("historie ukládá nejvýše %1 kanálů, data jich mají %2")
            .arg(kHistoryChannels)
            .arg(store.DataChannelCount);
    }
    return StampFault(store);
}

}  // namespace

// Tells whether linking again would change anything. Gains and shifts are compared exactly, so the
// smallest difference makes it another link. Channels beyond kHistoryChannels are left out since
// their constants are never stored; with 0 channels the site alone decides.
bool SiteLink::Is(const QString& site, const Conversion& with, int channels) const {
    if (objekt != site) return false;
    for (int c = 1; c <= std::min(channels, kHistoryChannels); ++c) {
        if (constants.ChannelGain[c] != with.ChannelGain[c] ||
            constants.ChannelOffset[c] != with.ChannelOffset[c])
            return false;
    }
    return true;
}

HistoryStore::HistoryStore(const HistoryTarget& target, QString archiveFolder)
    : target_(target), archiveFolder_(std::move(archiveFolder)), connection_(NewConnectionName()) {
    // Each way of opening sets open_ only when it succeeded, and the schema is touched only then.
    // A schema that cannot be prepared closes the store again for its users, with the reason in
    // error_.
    if (target_.kind == HistoryTarget::Kind::Sqlite) {
        OpenSqlite();
    } else {
        OpenPostgres();
    }
    if (!open_) return;
    error_ = PrepareHistorySchema(db_);
    open_ = error_.isEmpty();
}

HistoryStore::~HistoryStore() {
    // The order is required: Qt wants no QSqlDatabase handle left on a connection when it is
    // removed, so the member is replaced by an empty one before removeDatabase.
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

void HistoryStore::OpenSqlite() {
    // SQLite creates a missing file but not its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(target_.sqlitePath).absolutePath());
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(target_.sqlitePath);
    // Another program writing waits its turn rather than failing.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db_.open()) {
        error_ = QStringLiteral("Historii %1 nelze otevřít: %2")
                     .arg(target_.Describe(), db_.lastError().text());
        return;
    }
    // quick_check answers with the single row "ok" for a sound file; anything else is a
    // description of what it found. It runs before the schema step so that no table is written
    // into a damaged file.
    QSqlQuery query(db_);
    const bool checked = query.exec(QStringLiteral("PRAGMA quick_check"));
    if (!checked || !query.next() || query.value(0).toString() != u"ok") {
        // A check that ran but did not answer "ok" marks the file damaged. One that could not run
        // does so only for codes 11 and 26, so a file that is merely locked is not marked.
        damaged_ = !checked ? kDamagedCodes.contains(query.lastError().nativeErrorCode()) : true;
        error_ = QStringLiteral("Historie %1 je poškozená: %2")
                     .arg(target_.Describe(),
                          checked ? query.value(0).toString() : query.lastError().text());
        return;
    }
    // The finished query lets go of its read of the file; the journal mode and the synchronous
    // level cannot be changed while one is under way. Foreign keys are a setting of the
    // connection, not of the file, so they are switched on at each opening.
    query.finish();
    // In WAL mode "NORMAL" keeps the file whole through any crash; a power cut may lose the
    // last imports, which the archive still holds.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
        !query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) ||
        !query.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        error_ = QStringLiteral("Historii %1 nelze otevřít: %2")
                     .arg(target_.Describe(), query.lastError().text());
        return;
    }
    open_ = true;
}

void HistoryStore::OpenPostgres() {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    db_.setHostName(target_.host);
    // A port of 0 means that the location names none, and the driver's default stays.
    if (target_.port > 0) db_.setPort(target_.port);
    db_.setDatabaseName(target_.database);
    db_.setUserName(target_.user);
    db_.setConnectOptions(ConnectOptions(target_));
    open_ = ConnectPostgres();
}

// Shared by the first opening and by Reconnected. It writes error_ only on failure, so after a
// success an earlier reason is still there.
bool HistoryStore::ConnectPostgres() {
    if (db_.open()) return true;
    error_ = QStringLiteral("Databázi historie %1 nelze otevřít: %2")
                 .arg(target_.Describe(), DatabaseReason(db_.lastError()));
    return false;
}

// True only when a lost PostgreSQL connection has been made again, so that repeating the failed
// work makes sense. If SELECT 1 still succeeds, the connection is alive and the failure lay in the
// work itself, which would fail again. SQLite has no connection to lose.
bool HistoryStore::Reconnected() {
    if (target_.kind != HistoryTarget::Kind::Postgres) return false;
    if (QSqlQuery(db_).exec(QStringLiteral("SELECT 1"))) return false;
    db_.close();
    // ConnectPostgres overwrites error_, so the first failure is kept aside and both are joined:
    // the user reads why the work failed and then why the connection did not come back.
    const QString failure = error_;
    if (ConnectPostgres()) return true;
    error_ = QStringLiteral("%1; spojení nelze obnovit: %2").arg(failure, error_);
    return false;
}

ImportResult HistoryStore::Import(const DownloadStore& store, const QString& archiveName,
                                  const ImportProgress& progress) {
    ImportResult result = Reconnecting([&] { return ImportOnce(store, archiveName, progress); });
    // The reason includes a failed attempt to connect again.
    if (!error_.isEmpty()) result.error = error_;
    return result;
}

// One attempt at an import. Faulty data is refused before the database is touched; after that the
// download's row and its records go in together or not at all, so a row never stands without its
// records.
ImportResult HistoryStore::ImportOnce(const DownloadStore& store, const QString& archiveName,
                                      const ImportProgress& progress) {
    ImportResult result;
    if (const QString fault = ImportFault(store); !fault.isEmpty()) {
        result.error = error_ = fault;
        return result;
    }
    const QString identity = DownloadIdentity(store);
    error_ = RunInTransaction(db_, [&](QSqlDatabase& db) {
        // Cleared at the start of the body, so that nothing from an earlier run of it can stay in
        // the result.
        result = {};
        result.downloadId = InsertDownload(db, store, identity, archiveName);
        // The identity is already stored, perhaps by another program a moment ago. The result then
        // carries the existing id with added left false, and no records are written.
        if (result.downloadId == 0) {
            result.downloadId = DownloadWithIdentity(db, identity);
            return;
        }
        result.added = true;
        InsertRecords(db, result.downloadId, store, progress);
    });
    // The id set inside belongs to a row that the failed transaction did not keep, so it must not
    // reach the caller.
    if (!error_.isEmpty()) result = {0, false, error_, {}};
    return result;
}

// Failure and absence are kept apart: an empty optional means that the question could not be
// answered, 0 that no download has the identity.
std::optional<qint64> HistoryStore::DownloadWith(const QString& identity) {
    return Reconnecting(
        [&]() -> std::optional<qint64> { return DownloadWithIdentity(db_, identity); });
}

// Finds the stored download that a file's readings came from when the file gives its time only to
// the minute. The query narrows by channels, interval, count and time, then the wall clock minute
// must match, and finally the identity decides.
std::optional<KnownDownload> HistoryStore::DownloadInMinute(const DownloadStore& store) {
    constexpr qint64 kMinute = 60;
    constexpr qint64 kRepeatedHour = 3600;
    const QDateTime& wall = store.RefInstant;
    const qint64 utc = wall.toSecsSinceEpoch();
    return Reconnecting([&]() -> std::optional<KnownDownload> {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        // A file holds the readings that came, its header the minute of the newest of
        // them: for a download cut short an instant before the one it asked for.
        Prepare(query, QStringLiteral("SELECT id, identity, reference_utc, reference_offset,"
                                      " last_utc FROM downloads"
                                      " WHERE channels = ? AND interval_seconds = ?"
                                      " AND received_count = ? AND last_utc BETWEEN ? AND ?"));
        query.addBindValue(static_cast<int>(store.DataChannelCount));
        query.addBindValue(store.IntervalSeconds);
        query.addBindValue(store.ReadingCount);
        // When clocks go back, one wall time stands for two instants an hour apart, so the window
        // is 3660 seconds to either side. A file saying 14:05 thus finds a newest reading at
        // 14:05:37; one at 14:06:02 is also inside the window but fails the minute check below.
        query.addBindValue(utc - kRepeatedHour - kMinute);
        query.addBindValue(utc + kRepeatedHour + kMinute);
        Exec(query);
        // One copy serves for every candidate, with only its RefInstant changed, and the caller's
        // store stays as it is.
        auto probe = std::make_unique<DownloadStore>(store);
        while (query.next()) {
            const QDateTime reference = QDateTime::fromSecsSinceEpoch(
                query.value(2).toLongLong(), Qt::OffsetFromUTC, query.value(3).toInt());
            const qint64 lastUtc = query.value(4).toLongLong();
            // The stored offset belongs to the reference instant. When the newest record is an
            // earlier one, the clock may have changed in between, so its offset is taken from the
            // local time zone at that instant.
            const QDateTime newest =
                lastUtc == reference.toSecsSinceEpoch()
                    ? reference
                    : QDateTime::fromSecsSinceEpoch(lastUtc).toOffsetFromUtc(
                          QDateTime::fromSecsSinceEpoch(lastUtc).offsetFromUtc());
            if (newest.date() != wall.date() || newest.time().hour() != wall.time().hour() ||
                newest.time().minute() != wall.time().minute()) {
                continue;
            }
            // The file knows no seconds, so its own identity could not match. With the candidate's
            // exact reference put in, equal identities mean that the rest of the data agrees too.
            probe->RefInstant = reference;
            if (DownloadIdentity(*probe) == query.value(1).toString())
                return KnownDownload{query.value(0).toLongLong(), newest};
        }
        return std::nullopt;
    });
}

// The journal is written before the database. If the journal fails, no link is made; if the
// database fails afterwards, the entry remains and ReplayLink can still make the link from it.
bool HistoryStore::LinkSite(qint64 downloadId, const QString& objekt, const Conversion& constants,
                            int channels) {
    JournalEntry link;
    // Cut to whole seconds, because linked_utc holds seconds and the journal entry must compare as
    // equal to the row made from it.
    link.when = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    link.user = CurrentUserName();
    link.objekt = objekt;
    link.channels = std::min(channels, kHistoryChannels);
    link.constants = constants;
    // The journal names the download by its identity, since the id is valid only in this database
    // and would mean nothing after a rebuild.
    link.identity = Reconnecting([&] { return IdentityOf(db_, downloadId); });
    // An empty identity can come from a failed query or from a missing row; error_ tells them
    // apart, so it is looked at first.
    if (!error_.isEmpty()) return false;
    if (link.identity.isEmpty()) {
        error_ = QStringLiteral("stažená data nejsou v historii");
        return false;
    }
    if (!archiveFolder_.isEmpty()) {
        const QString journalError = AppendToJournal(archiveFolder_, link);
        if (!journalError.isEmpty()) {
            error_ = QStringLiteral("deník archivu nelze zapsat: ") + journalError;
            return false;
        }
    }
    // A link made by the user replaces whatever is there, regardless of its time.
    return StoreLink(downloadId, link, false);
}

// Replaying the same entry twice does no harm: the second time the stored link is as new and
// stays. With a link stored at second 1000, an entry of 1000 gives AsNew and one of 1001 gives
// Made.
HistoryStore::Replay HistoryStore::ReplayLink(const JournalEntry& entry) {
    const auto downloadId = DownloadWith(entry.identity);
    if (!downloadId) return Replay::Failed;
    if (*downloadId == 0) return Replay::NoDownload;
    if (StoreLink(*downloadId, entry, true)) return Replay::Made;
    // StoreLink returns false both for an error and for a link it left alone; an empty error_
    // means the latter.
    return error_.isEmpty() ? Replay::AsNew : Replay::Failed;
}

bool HistoryStore::AddSites(const QStringList& objekts) {
    if (objekts.isEmpty()) return true;
    return Reconnecting([&]() -> bool {
        // One transaction for the whole list, so that a failure leaves none of the sites added.
        error_ = RunInTransaction(db_, [&](QSqlDatabase& db) {
            for (const QString& objekt : objekts) AddSite(db, objekt);
        });
        return error_.isEmpty();
    });
}

// Writes the link and its constants together, so a reader never sees a new site with the old
// constants. With onlyOverOlder an existing link gives way only to a later one; without it the new
// link always wins.
bool HistoryStore::StoreLink(qint64 downloadId, const JournalEntry& link, bool onlyOverOlder) {
    return Reconnecting([&]() -> bool {
        bool made = false;
        error_ = RunInTransaction(db_, [&](QSqlDatabase& db) {
            AddSite(db, link.objekt);
            // Looked up separately because the insert reports no id for a site that was already
            // there.
            const qint64 site = SiteId(db, link.objekt);
            // Another program may link the same download at once: its link stays when as new.
            QSqlQuery query(db);
            Prepare(query, QStringLiteral(
                               "INSERT INTO site_links (download_id, site_id, linked_utc)"
                               " VALUES (?, ?, ?) ON CONFLICT (download_id) DO UPDATE"
                               " SET site_id = excluded.site_id, linked_utc = excluded.linked_utc"
                               " WHERE ? OR site_links.linked_utc < excluded.linked_utc"
                               " RETURNING download_id"));
            query.addBindValue(downloadId);
            query.addBindValue(site);
            query.addBindValue(link.when.toSecsSinceEpoch());
            // This is the first operand of the OR above: true lets the update through whatever the
            // times are, false leaves the decision to their comparison.
            query.addBindValue(!onlyOverOlder);
            Exec(query);
            // RETURNING yields a row for an insert or an update, and none when the WHERE kept the
            // existing link. Its constants must then stay as well, hence the early return.
            made = query.next();
            if (!made) return;
            // The old constants go first: their key (download_id, channel) would clash with the
            // new rows, and going from 4 channels to 2 would otherwise leave channels 3 and 4
            // behind.
            Run(db, QStringLiteral("DELETE FROM link_constants WHERE download_id = ?"),
                {downloadId});
            for (int c = 1; c <= link.channels; ++c) {
                Run(db,
                    QStringLiteral("INSERT INTO link_constants (download_id, channel, gain, shift)"
                                   " VALUES (?, ?, ?, ?)"),
                    {downloadId, c, link.constants.ChannelGain[c],
                     link.constants.ChannelOffset[c]});
            }
        });
        return error_.isEmpty() && made;
    });
}

// A download without a link gives a SiteLink with an empty objekt, and a failure an empty
// optional.
std::optional<SiteLink> HistoryStore::LinkOf(qint64 downloadId) {
    return Reconnecting([&]() -> std::optional<SiteLink> {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT s.objekt, c.channel, c.gain, c.shift FROM site_links l"
                           " JOIN sites s ON s.id = l.site_id"
                           " LEFT JOIN link_constants c ON c.download_id = l.download_id"
                           " WHERE l.download_id = ?"));
        query.addBindValue(downloadId);
        Exec(query);
        SiteLink link;
        // The join gives one row per channel with the same objekt in each; a link without
        // constants still gives one row, so its site is not lost.
        while (query.next()) {
            link.objekt = query.value(0).toString();
            TakeChannelConstants(query, 1, link.constants);
        }
        return link;
    });
}

std::optional<std::vector<SyncedFile>> HistoryStore::SyncedFiles() {
    return Reconnecting([&]() -> std::optional<std::vector<SyncedFile>> {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        Exec(query, QStringLiteral("SELECT name, size, modified_ms FROM synced_files"));
        std::vector<SyncedFile> files;
        while (query.next()) {
            files.push_back({query.value(0).toString(), query.value(1).toLongLong(),
                             query.value(2).toLongLong()});
        }
        return files;
    });
}

// Name, size and time form the key together, so a file already listed is passed over, while a
// changed one gets a row of its own beside the old one.
bool HistoryStore::MarkSynced(const std::vector<SyncedFile>& files) {
    if (files.empty()) return true;
    return Reconnecting([&]() -> bool {
        error_ = RunInTransaction(db_, [&](QSqlDatabase& db) {
            for (const SyncedFile& file : files) {
                Run(db,
                    QStringLiteral("INSERT INTO synced_files (name, size, modified_ms)"
                                   " VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                    {file.name, file.size, file.modifiedMs});
            }
        });
        return error_.isEmpty();
    });
}

std::optional<std::vector<SiteSummary>> HistoryStore::Sites() {
    return Reconnecting(
        [&]() -> std::optional<std::vector<SiteSummary>> { return ReadSiteSummaries(db_); });
}

// An empty objekt asks for the downloads not linked to a site. The LEFT JOINs keep those rows, and
// the condition put in for %1 picks either them or the named site's. The id in the ordering
// settles downloads of the same instant.
std::optional<std::vector<DownloadSummary>> HistoryStore::Downloads(const QString& objekt) {
    return Reconnecting([&]() -> std::optional<std::vector<DownloadSummary>> {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT d.id, d.reference_utc, d.reference_offset, d.source,"
                           " d.logger_type, d.channels, d.interval_seconds, d.record_count,"
                           " d.complete, d.expected_count, d.received_count, d.archive_name"
                           " FROM downloads d LEFT JOIN site_links l ON l.download_id = d.id"
                           " LEFT JOIN sites s ON s.id = l.site_id"
                           " WHERE %1 ORDER BY d.reference_utc, d.id")
                .arg(objekt.isEmpty() ? QStringLiteral("l.download_id IS NULL")
                                      : QStringLiteral("s.objekt = ?")));
        // Bound only when the condition has a question mark; the one for unlinked downloads has
        // none.
        if (!objekt.isEmpty()) query.addBindValue(objekt);
        Exec(query);
        std::vector<DownloadSummary> downloads;
        while (query.next()) {
            DownloadSummary d;
            d.id = query.value(0).toLongLong();
            // Built with the stored offset, so it shows the wall time of the download even on a
            // computer in another time zone.
            d.reference = QDateTime::fromSecsSinceEpoch(query.value(1).toLongLong(),
                                                        Qt::OffsetFromUTC, query.value(2).toInt());
            d.source = query.value(3).toString();
            d.loggerType = query.value(4).toInt();
            d.channels = query.value(5).toInt();
            d.intervalSeconds = query.value(6).toInt();
            d.records = query.value(7).toInt();
            d.complete = query.value(8).toInt() != 0;
            d.expectedCount = query.value(9).toInt();
            d.receivedCount = query.value(10).toInt();
            d.archiveName = query.value(11).toString();
            downloads.push_back(d);
        }
        return downloads;
    });
}

// Called within the Reconnecting of Series, so it has none of its own. The ordering by id is
// needed: it puts a download's rows, one per channel with constants, next to each other for the
// loop below.
std::vector<SeriesDownload> HistoryStore::SeriesDownloads(const QString& objekt) {
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT d.id, d.channels, d.interval_seconds, d.record_count, c.channel,"
                       " c.gain, c.shift FROM downloads d JOIN site_links l ON l.download_id = d.id"
                       " JOIN sites s ON s.id = l.site_id"
                       " LEFT JOIN link_constants c ON c.download_id = d.id"
                       " WHERE s.objekt = ? ORDER BY d.id"));
    query.addBindValue(objekt);
    Exec(query);
    std::vector<SeriesDownload> downloads;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        // A new id starts a new entry and further rows of it only add constants: rows with ids 5,
        // 5, 7 make two downloads, the first with two channels' constants.
        if (downloads.empty() || downloads.back().id != id)
            downloads.push_back(
                {id, query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt(), {}});
        TakeChannelConstants(query, 4, downloads.back().constants);
    }
    return downloads;
}

std::optional<SiteSeries> HistoryStore::Series(const QString& objekt, qint64 fromUtc,
                                               qint64 toUtc) {
    return Reconnecting([&]() -> std::optional<SiteSeries> {
        // Both reads happen within one run of the body, so a repeat after a lost connection starts
        // again from the list of downloads. The records are read while the list is still whole,
        // and only then are both moved into the merge.
        auto downloads = SeriesDownloads(objekt);
        auto records = ReadSeriesRecords(db_, downloads, fromUtc, toUtc);
        return MergeSeries(std::move(downloads), std::move(records));
    });
}

}  // namespace vkm
