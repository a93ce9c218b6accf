// Every download that brought readings leaves an ODB copy in the archive folder before
// any box appears; a copy never replaces another, and a failed copy is told once.
#include <QDir>

#include "DataFixture.h"
#include "data/DownloadArchive.h"
#include "sim/LoggerConfig.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedTimeZone.h"

namespace vkm {
namespace {

const QString kTransferError = QStringLiteral("Chyba v přenosu");
// 801, 0, 4095, 1 as the ODB packing writes them.
const QByteArray kFourPacked = "\x41\x26  \x9F\x3F! ";

// Channels and interval stay at the simulator's defaults; the headers expected below, with 2
// channels and 600 s, depend on them.
sim::LoggerConfig FourReadings() {
    sim::LoggerConfig config;
    config.readings = {801, 0, 4095, 1};
    return config;
}

class DownloadArchiveTest : public test::DataFixture {
  protected:
    // Names carry the UTC offset: one zone for every run.
    DownloadArchiveTest() { now = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 17)); }

    QString ArchivePath(const QString& name) const { return program.archive.Folder + name; }
    // Sorting by name puts copies of one reference time in the order of their counters, 001 before
    // 002. A folder that does not exist gives an empty list.
    QStringList ArchiveFiles() const {
        return QDir(program.archive.Folder)
            .entryList({QStringLiteral("*.odb")}, QDir::Files, QDir::Name);
    }
    void ClickPrenos() { QTest::mouseClick(form->PrenosButon, Qt::LeftButton); }

    // Members are built before the constructor body runs, so this zone is in force when that body
    // sets now again. Without it the +0100 in the expected names would depend on the machine.
    test::ScopedTimeZone prague{"Europe/Prague"};
};

TEST_F(DownloadArchiveTest, EachDownloadAddsACopyNamedByItsReferenceTime) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    Start(FourReadings());

    ClickPrenos();
    ClickPrenos();

    // 09:05:17 with 600 s: the reference time is 09:00:00, and so is the header's.
    EXPECT_EQ(ArchiveFiles(),
              (QStringList{"20240307-090000+0100-001.odb", "20240307-090000+0100-002.odb"}));
    for (const QString& name : ArchiveFiles())
        EXPECT_EQ(test::FileBytes(ArchivePath(name)),
                  "2 2024 3 7 9 0 600 \r\n" + kFourPacked + "\r\n");
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
    EXPECT_FALSE(program.archive.NewestUnarchived);
    EXPECT_EQ(form->ListBox1->count(), 1);
}

TEST_F(DownloadArchiveTest, CutShortDownloadsAreKeptBeforeTheBoxAppears) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    const struct {
        const char* name;
        bool fullMemory;
        int sent;
        QStringList boxes;
        QString copy;
    } cases[] = {
        {"Přenos cut short", false, 3, {kTransferError}, "20240307-090000+0100-001-neuplne.odb"},
        {"FullMem until silence", true, 3, {}, "20240307-090000+0100-001.odb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no folder, so the counter begins at 001 again.
        QDir(program.archive.Folder).removeRecursively();
        sim::LoggerConfig config = FourReadings();
        if (c.fullMemory)
            config.fullMemoryReadings = c.sent;
        else
            config.faults.sendOnlyReadings = c.sent;
        Start(config);
        messages.infos.clear();
        // The hook below replaces this with the files present when a box is about to appear; if
        // the text stays, no box came.
        QStringList filesAtTheBox{"no box"};
        messages.beforeInfo = [&] { filesAtTheBox = ArchiveFiles(); };

        c.fullMemory ? form->FullMem1Click() : ClickPrenos();

        EXPECT_EQ(messages.infos, c.boxes);
        const QStringList files = ArchiveFiles();
        ASSERT_EQ(files, QStringList{c.copy});
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(filesAtTheBox, files);
        }
        // Three readings at two bytes each are the first 6 bytes. The header keeps the download's
        // reference time, 09:00, although only one whole record of two came; the export of a
        // cut-short download in DownloadTest carries an earlier time instead.
        EXPECT_EQ(test::FileBytes(ArchivePath(files[0])),
                  "2 2024 3 7 9 0 600 \r\n" + kFourPacked.first(6) + "\r\n");
        // The hook refers to a local of this pass, so it must be gone before the next pass can
        // show a box.
        messages.beforeInfo = nullptr;
    }
}

TEST_F(DownloadArchiveTest, DownloadsWithoutReadingsLeaveNoCopy) {
    sim::LoggerConfig config = FourReadings();
    config.faults.silentAfterBytes = 5;  // the answers to '@', 0x96 and 'H', then nothing
    Start(config);

    ClickPrenos();

    EXPECT_EQ(messages.infos, (QStringList{kTransferError, kTransferError}));
    // With no readings there is nothing to keep: not even the folder is made, and the flag stays
    // false because no data lacks a copy.
    EXPECT_FALSE(QDir(program.archive.Folder).exists());
    EXPECT_FALSE(program.archive.NewestUnarchived);
}

TEST_F(DownloadArchiveTest, AFailedCopyIsToldOnceAndTheDownloadGoesOn) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(PathOf(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    program.archive.Folder = PathOf(QStringLiteral("blocked/archiv/"));
    Start(FourReadings());

    ClickPrenos();
    // The history stores in the background, so its message may come after the click has returned;
    // without this wait the count of 2 would depend on timing.
    SettleHistory();

    // The history beside the archive cannot be made either, and says so after it.
    ASSERT_EQ(messages.infos.size(), 2);
    EXPECT_TRUE(messages.infos[0].startsWith(
        QStringLiteral("Stažená data se nepodařilo uložit do archivu %1: ")
            .arg(QDir::toNativeSeparators(program.archive.Folder))))
        << messages.infos[0].toStdString();
    EXPECT_TRUE(messages.infos[1].startsWith(QStringLiteral("Historii ")))
        << messages.infos[1].toStdString();
    EXPECT_EQ(program.store.ReadingCount, 4);
    EXPECT_EQ(form->ListBox1->count(), 1);
    EXPECT_TRUE(form->UloBtn->isEnabled());
    EXPECT_TRUE(program.archive.NewestUnarchived);
    EXPECT_EQ(EraseQuestion(program.archive, QStringLiteral("Smazat?")),
              QStringLiteral("Poslední stažená data nejsou uložena v archivu.\nSmazat?"));

    // The next download that is archived clears the flag, and with it the warning in front of the
    // erase question.
    program.archive.Folder = PathOf(QStringLiteral("archiv/"));
    ClickPrenos();

    EXPECT_EQ(messages.infos.size(), 2);
    EXPECT_FALSE(program.archive.NewestUnarchived);
    EXPECT_EQ(EraseQuestion(program.archive, QStringLiteral("Smazat?")), QStringLiteral("Smazat?"));
}

TEST_F(DownloadArchiveTest, AWriteThatFailsHalfWayLeavesNoCopyBehind) {
    DownloadStore store;
    store.ReadingCount = 3;
    store.DataChannelCount = 1;
    store.IntervalSeconds = 600;
    store.RefInstant = QDateTime(QDate(2024, 3, 7), QTime(9, 0));
    const QString folder = PathOf(QStringLiteral("full/"));
    // The folder is made beforehand, so that the failure comes from the write and not from a
    // missing folder.
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // With one channel the header is "1 2024 3 7 9 0 600 " and a line end, 21 bytes against a
        // limit of 8. The limit lives only in this block, so it is gone when the folder is listed.
        test::FileSizeLimit disk(8);  // the header alone is more
        const ArchiveCopy copy = WriteArchiveCopy(folder, store);
        EXPECT_TRUE(copy.Path.isEmpty());
        EXPECT_FALSE(copy.Error.isEmpty());
    }
    // Lists files of any name, not just *.odb, so a part file under another name would be noticed
    // too.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace vkm
