#pragma once
// The journal beside the archive copies: what the history knows of them beyond their
// readings, so that any history can be rebuilt from the archive folder alone. One line per
// entry, appended and flushed to disk before a history changes, never rewritten:
//   a download cut short: the name of its archive copy and the readings asked for;
//   a download from a logger: the name of its archive copy and the logger's type;
//   a link of a download (by its identity) to a site with the constants used.
// A line counts only when it is whole; a line a crash cut off is skipped.
#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "data/Conversion.h"

namespace vkm {

inline constexpr char kJournalFileName[] = "historie-denik.txt";

struct JournalEntry {
    enum class Kind { CutShort, FromLogger, Link };
    Kind kind = Kind::Link;
    QDateTime when;  // UTC, to the second
    QString user;    // who was logged in to the computer
    // CutShort: the archive copy's file name and the readings asked for.
    // FromLogger: the archive copy's file name and the logger's type.
    QString archiveName;
    int expectedCount = 0;
    int loggerType = 0;
    // Link: the download's identity, the site and the constants of its channels.
    QString identity;
    QString objekt;
    int channels = 0;
    Conversion constants;
};

// The user logged in, for the journal's entries.
QString CurrentUserName();

// Appends `entry` to the journal in `archiveFolder`; empty on success, otherwise why not.
QString AppendToJournal(const QString& archiveFolder, const JournalEntry& entry);

// The whole entries of the journal in `archiveFolder`, oldest first; none when there is none.
std::vector<JournalEntry> ReadJournal(const QString& archiveFolder);

// The archive copies of downloads from a logger, by name, with the logger's type.
std::map<QString, int> JournalLoggerTypes(const QString& archiveFolder);

// The readings asked for by the cut-short download whose archive copy in `archiveFolder` is
// named `archiveName`, as the journal keeps it.
std::optional<int> JournalExpectedCount(const QString& archiveFolder, const QString& archiveName);

}  // namespace vkm
