// The journal beside the archive: entries come back as written, a line a crash cut off is
// skipped without spoiling the next, and a reopened cut-short copy gets its expected count.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/ArchiveJournal.h"
#include "data/DownloadArchive.h"
#include "data/LoadedData.h"
#include "data/OdbReader.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

// The user holds a tab, which also separates the journal's fields, so it must be escaped on
// writing. A gain of 1000/3 or an offset of 1e-17 comes back equal only if numbers are written
// with enough digits, up to 17 for a double.
JournalEntry Link(const QString& objekt, qint64 when) {
    JournalEntry link;
    link.when = QDateTime::fromSecsSinceEpoch(when, Qt::UTC);
    link.user = QStringLiteral("jan\tnovák");
    link.identity = QStringLiteral("ab12");
    link.objekt = objekt;
    link.channels = 2;
    link.constants.ChannelGain = {0, 1000.0 / 3, 4.0};
    link.constants.ChannelOffset = {0, -0.1, 1e-17};
    return link;
}

// Compares exactly, doubles too, and also the fields an entry's kind does not use, which must read
// back as defaults. A field added to JournalEntry needs a line here, or its loss would go
// unnoticed.
void ExpectSame(const JournalEntry& read, const JournalEntry& written) {
    EXPECT_EQ(read.kind, written.kind);
    EXPECT_EQ(read.when, written.when);
    EXPECT_EQ(read.user, written.user);
    EXPECT_EQ(read.archiveName, written.archiveName);
    EXPECT_EQ(read.expectedCount, written.expectedCount);
    EXPECT_EQ(read.loggerType, written.loggerType);
    EXPECT_EQ(read.identity, written.identity);
    EXPECT_EQ(read.objekt, written.objekt);
    EXPECT_EQ(read.channels, written.channels);
    EXPECT_EQ(read.constants.ChannelGain, written.constants.ChannelGain);
    EXPECT_EQ(read.constants.ChannelOffset, written.constants.ChannelOffset);
}

TEST(ArchiveJournalTest, EntriesComeBackAsWrittenAndALineCutOffIsSkipped) {
    QTemporaryDir folder;
    JournalEntry cut;
    cut.kind = JournalEntry::Kind::CutShort;
    cut.when = QDateTime::fromSecsSinceEpoch(1772409600, Qt::UTC);
    cut.archiveName = QStringLiteral("20260302-010000+0100-001-neuplne.odb");
    cut.expectedCount = 400;
    JournalEntry logger = cut;
    logger.kind = JournalEntry::Kind::FromLogger;
    logger.expectedCount = 0;
    logger.loggerType = 2;
    // A raw line break in the name would split the entry in two. Its time, 00:01:40 UTC, is later
    // than the 00:00:00 of the two entries appended after it, so the checks below also show that
    // entries come back in order of appending, not of time.
    const JournalEntry first = Link(QStringLiteral("Žďár \\ \"jez\"\n2"), 1772409700);
    const JournalEntry last = Link(QStringLiteral("Písek"), 1772409800);

    ASSERT_EQ(AppendToJournal(folder.path(), first), QString());
    ASSERT_EQ(AppendToJournal(folder.path(), logger), QString());
    ASSERT_EQ(AppendToJournal(folder.path(), cut), QString());
    // A whole line of a kind a later program may write, then a crash in the middle of a
    // line: everything but its end.
    QFile journal(QDir(folder.path()).filePath(QString::fromLatin1(kJournalFileName)));
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write("pozdeji\t2026-03-02T00:05:00Z\tjan\tcokoli\t.\n");
    journal.write("vazba\t2026-03-02T00:05:00Z\tjan\tab12\tBrno\t1\t2");
    journal.close();
    EXPECT_EQ(ReadJournal(folder.path()).size(), 3u);
    // The torn line has no line break, so this append must begin a new line first; otherwise the
    // entry would be glued to the remains and lost with them.
    ASSERT_EQ(AppendToJournal(folder.path(), last), QString());

    const std::vector<JournalEntry> entries = ReadJournal(folder.path());
    ASSERT_EQ(entries.size(), 4u);
    ExpectSame(entries[0], first);
    ExpectSame(entries[1], logger);
    ExpectSame(entries[2], cut);
    ExpectSame(entries[3], last);
    // The CutShort entry names the same file and comes later, but must not replace type 2 with its
    // own unset loggerType.
    EXPECT_EQ(JournalLoggerTypes(folder.path()), (std::map<QString, int>{{cut.archiveName, 2}}));
}

TEST(ArchiveJournalTest, AReopenedCutShortCopyTellsTheReadingsAskedFor) {
    QTemporaryDir folder;
    DownloadStore download;
    download.DataChannelCount = 2;
    download.IntervalSeconds = 600;
    download.ReadingCount = 160;
    download.ExpectedCount = 400;
    download.RefInstant = QDateTime::fromSecsSinceEpoch(1772409600, Qt::OffsetFromUTC, 3600);
    download.Source = DownloadSource::Logger;
    const QString archive = folder.filePath(QStringLiteral("archiv/"));
    // ReadingCount is below ExpectedCount, so the copy counts as cut short and the 400 goes into
    // the journal beside it.
    const ArchiveCopy copy = KeepInArchive(archive, download);
    ASSERT_EQ(copy.Error, QString());
    // The same file elsewhere has no journal beside it.
    const QString elsewhere = folder.filePath(QFileInfo(copy.Path).fileName());
    ASSERT_TRUE(QFile::copy(copy.Path, elsewhere));

    test::RecordingMessages messages;
    DownloadStore reopened;
    ASSERT_TRUE(OpenOdb(copy.Path, reopened, messages));
    EXPECT_FALSE(reopened.Complete);
    EXPECT_EQ(reopened.ExpectedCount, 400);
    // The text counts records, not readings: with two channels, 160 / 2 = 80 out of 400 / 2 = 200.
    EXPECT_TRUE(LoadedDataText(reopened).contains(QStringLiteral("80 z 200 odměrů")))
        << LoadedDataText(reopened).toStdString();
    // The same store is filled again, so the 400 from the first opening must give way to 160, the
    // number of readings in the file itself.
    ASSERT_TRUE(OpenOdb(elsewhere, reopened, messages));
    EXPECT_EQ(reopened.ExpectedCount, 160);
}

}  // namespace
}  // namespace vkm
