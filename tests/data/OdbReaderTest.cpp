// Reading ODB files back: what the writer wrote comes back as a download left it, and
// anything else is refused with one message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "RecordingView.h"
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "data/RecordStamps.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

// Writes ODB files into a temporary folder, either with the program's own export or byte by byte,
// and opens them again with the reader. Good files must give back the readings, channels, interval
// and reference time; bad ones must give nothing and exactly one message naming the file and the
// reason. The messages pile up over a test, so loops that compare them clear them before each
// file. The header used for hand-made files means two channels, 14:37 on 7 March 2024 and 600 s,
// and its blank before the line end is required.
constexpr char kHeader[] = "2 2024 3 7 14 37 600 \r\n";

// Readings count from 1 in the store. Comparing them with the values that went in also shows that
// the upper four bits set by Exported do not come back as part of a reading.
std::vector<int> StoredReadings(const DownloadStore& store) {
    std::vector<int> readings;
    for (int k = 1; k <= store.ReadingCount; ++k) readings.push_back(store.Reading(k));
    return readings;
}

// `count` readings running through the whole 12-bit range, the edges included.
std::vector<int> Readings(int count) {
    std::vector<int> readings;
    // Each third reading, from the first on, is 4095, the largest; the others are scattered: 801,
    // 1602, then 3204 and 4005. As 801 is odd, a zero first comes at k = 4096, which just the
    // longest case reaches.
    for (int k = 0; k < count; ++k) readings.push_back(k % 3 == 0 ? 4095 : (k * 801) % 4096);
    return readings;
}

// Keeps the folder, the messages and the last store that was read. Write and Exported both return
// a path, ready to be passed to Open or straight to OpenOdb.
class OdbReaderTest : public ::testing::Test {
  protected:
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("data.odb")) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // Truncating lets one name serve a whole loop: a short file must not keep the tail of a
        // longer one before it. The file is closed when the function returns, so its bytes are
        // written out before anyone opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The program's own ODB export of `readings` on `channels` channels.
    QString Exported(const std::vector<int>& readings, int channels, int interval,
                     const QDateTime& reference) {
        DownloadStore written;
        written.ReadingCount = static_cast<int>(readings.size());
        written.DataChannelCount = static_cast<std::uint8_t>(channels);
        written.IntervalSeconds = interval;
        for (int k = 1; k <= written.ReadingCount; ++k) {
            written.LowBytes[k] = static_cast<std::uint8_t>(readings[k - 1] & 0xFF);
            written.HighBytes[k] = static_cast<std::uint8_t>(0xF0 | readings[k - 1] >> 8);
        }
        // Set directly and not rounded to the interval, so the writer gets 23:59:41 as it stands.
        // The header has no place for the seconds.
        written.RefInstant = reference;
        const QString path = dir.filePath(QStringLiteral("export.odb"));
        test::RecordingView view;
        EXPECT_TRUE(ExportOdb(path, written, messages, view));
        return path;
    }

    // Opens `path` into `store`; false when it gives nothing.
    bool Open(const QString& path) {
        const auto opened = OpenOdb(path, messages);
        // Copies the result, so the test can look at it after the opened file is gone. On a
        // refusal the store keeps what an earlier call put there, so the return value has to be
        // checked first.
        if (opened) store = *opened->download;
        return opened.has_value();
    }

    QTemporaryDir dir;
    test::RecordingMessages messages;
    DownloadStore store;
};

TEST_F(OdbReaderTest, WhatTheExportWroteComesBackReadingForReading) {
    // The counts lie around the 64 readings of a line: one less, exact, one more and the same at
    // two lines, with an empty file and a full store of 65536 at the ends. 65 readings on 3
    // channels also leave an unfinished last record, which must survive. 16 is the highest channel
    // count the reader accepts.
    const struct {
        int count;
        int channels;
        int interval;
    } cases[] = {{0, 2, 600},   {1, 1, 10},    {63, 2, 600},  {64, 2, 60},
                 {65, 3, 3600}, {128, 16, 30}, {129, 2, 120}, {65536, 2, 1800}};
    const QDateTime reference(QDate(2024, 2, 29), QTime(23, 59, 41));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<int> readings = Readings(c.count);
        ASSERT_TRUE(Open(Exported(readings, c.channels, c.interval, reference)));
        EXPECT_EQ(StoredReadings(store), readings);
        // A file counts as a finished download: as many readings expected as are there, and marked
        // complete.
        EXPECT_EQ(store.ExpectedCount, c.count);
        EXPECT_EQ(store.DataChannelCount, c.channels);
        EXPECT_EQ(store.IntervalSeconds, c.interval);
        EXPECT_EQ(store.Source, DownloadSource::File);
        EXPECT_TRUE(store.Complete);
        EXPECT_EQ(store.RefDate().Day, 29);
        EXPECT_EQ(store.RefDate().Month, 2);
        // The date gives the year in two digits, unlike the header. The day stays 29 since even
        // the longest interval rounds 23:59 down no further than 23:00.
        EXPECT_EQ(store.RefDate().Year, 24);
    }
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
}

TEST_F(OdbReaderTest, ReferenceIsTheHeaderMinuteRoundedDownToTheInterval) {
    // 14:37 is 14 * 3600 + 37 * 60 = 52620 s after midnight. It is a multiple of 10 and 60 and
    // stays; 600 and 1800 both take it down to 14:30, which is 52200, and 3600 to 14:00, which is
    // 50400.
    const struct {
        int interval;
        int refSecond;
    } cases[] = {{10, 52620}, {60, 52620}, {600, 52200}, {1800, 52200}, {3600, 50400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        const QByteArray header = "1 2031 12 31 14 37 " + QByteArray::number(c.interval) + " \r\n";
        // The pair "A&" is one reading: 65 - 32 = 33 and 38 - 32 = 6, so 33 + 6 * 128 = 801.
        ASSERT_TRUE(Open(Write(header + "A&\r\n")));
        EXPECT_EQ(store.RefSecond(), c.refSecond);
        EXPECT_EQ(store.RefInstant,
                  QDateTime(QDate(2031, 12, 31), QTime(0, 0)).addSecs(c.refSecond));
        EXPECT_EQ(StoredReadings(store), std::vector<int>{801});
    }
}

TEST_F(OdbReaderTest, AnythingButAnOdbFileIsRefusedWithItsReason) {
    // A blank is the lowest packed character, so two of them are a valid reading of 0 and a full
    // line holds 64. The 1,024 lines make up 65536 readings, and the 40 blanks after them are 20
    // too many.
    const QByteArray fullLine = QByteArray(128, ' ') + "\r\n";
    // Header, then 1,024 full lines and one more: one line past the store, within the size.
    const QByteArray tooMany =
        "1 2024 3 7 9 5 600 \r\n" + fullLine.repeated(1024) + QByteArray(40, ' ') + "\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"empty", "", "chybná hlavička"},
        {"header without line end", "2 2024 3 7 14 37 600 ", "chybná hlavička"},
        {"no blank after the interval", "2 2024 3 7 14 37 600\r\n  \r\n", "chybná hlavička"},
        {"six numbers", "2 2024 3 7 14 600 \r\n  \r\n", "chybná hlavička"},
        {"two blanks", "2  2024 3 7 14 37 600 \r\n  \r\n", "chybná hlavička"},
        {"a letter", "2 2024 3 7 l4 37 600 \r\n  \r\n", "chybná hlavička"},
        {"a sign", "+2 2024 3 7 14 37 600 \r\n  \r\n", "chybná hlavička"},
        {"a long number", "2 000002024 3 7 14 37 600 \r\n  \r\n", "chybná hlavička"},
        {"a DBF table", "\x03|\x03\x07\x01\0\0\0", "chybná hlavička"},
        {"no channels", "0 2024 3 7 14 37 600 \r\n  \r\n", "počet kanálů 0 není 1 až 16"},
        {"17 channels", "17 2024 3 7 14 37 600 \r\n  \r\n", "počet kanálů 17 není 1 až 16"},
        {"month 13", "2 2024 13 7 14 37 600 \r\n  \r\n", "chybné datum nebo čas v hlavičce"},
        {"30 February", "2 2024 2 30 14 37 600 \r\n  \r\n", "chybné datum nebo čas v hlavičce"},
        {"year 1999", "2 1999 3 7 14 37 600 \r\n  \r\n", "chybné datum nebo čas v hlavičce"},
        {"hour 24", "2 2024 3 7 24 0 600 \r\n  \r\n", "chybné datum nebo čas v hlavičce"},
        {"minute 60", "2 2024 3 7 14 60 600 \r\n  \r\n", "chybné datum nebo čas v hlavičce"},
        {"interval 45 s", "2 2024 3 7 14 37 45 \r\n  \r\n", "neznámý interval 45 s"},
        {"first character below the packing", kHeader + QByteArray("\x1f \r\n"),
         "znak mimo rozsah na řádku 2"},
        {"first character above the packing", kHeader + QByteArray("\xa0 \r\n"),
         "znak mimo rozsah na řádku 2"},
        {"second character above the packing", kHeader + QByteArray(" @\r\n"),
         "znak mimo rozsah na řádku 2"},
        {"a lone line feed", kHeader + QByteArray(" \n\r\n"), "znak mimo rozsah na řádku 2"},
        {"a line feed ends the line", kHeader + QByteArray("  \n"), "poslední řádek není ukončen"},
        {"half a reading", kHeader + QByteArray("   \r\n"), "řádek 2 má chybnou délku"},
        {"short line before the last", kHeader + QByteArray("  \r\n") + fullLine,
         "řádek 2 má chybnou délku"},
        {"line too long", kHeader + QByteArray(130, ' ') + "\r\n", "řádek 2 má chybnou délku"},
        {"empty line at the end", kHeader + fullLine + "\r\n", "řádek 3 má chybnou délku"},
        {"last line not ended", kHeader + fullLine + "  ", "poslední řádek není ukončen"},
        {"more readings than the store holds", tooMany,
         "více měření, než se vejde do paměti (65536)"},
        {"a huge file", QByteArray(kHeader) + QByteArray(MaxOdbFileBytes(), ' '),
         "soubor je větší než největší soubor ODB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.infos.clear();
        EXPECT_FALSE(OpenOdb(Write(c.bytes), messages));
        EXPECT_EQ(
            messages.infos,
            QStringList{
                QStringLiteral("Soubor data.odb není soubor dat VKM (ODB): %1.").arg(c.reason)});
    }
}

TEST_F(OdbReaderTest, AFileThatCannotBeReadIsToldWithTheSystemsReason) {
    EXPECT_FALSE(OpenOdb(dir.filePath(QStringLiteral("missing.odb")), messages));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith(QStringLiteral("Soubor missing.odb nelze otevřít: ")));
    // The system's wording differs between machines, so the test asks only that something follows
    // the prefix.
    EXPECT_GT(messages.infos[0].size(),
              QStringLiteral("Soubor missing.odb nelze otevřít: ").size());
}

// A folder or a pipe under an ODB name is refused at once: a pipe would block the open.
TEST_F(OdbReaderTest, OnlyRegularFilesAreOpened) {
    const QString folder = dir.filePath(QStringLiteral("folder.odb"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QStringList paths{folder};
#ifdef Q_OS_UNIX
    // Opening a pipe for reading waits until someone opens it for writing, and here nobody does. A
    // reader that tried would hang the test instead of failing it, so the kind of file has to be
    // checked before the open.
    const QString pipe = dir.filePath(QStringLiteral("pipe.odb"));
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    paths << pipe;
#endif
    for (const QString& path : paths) {
        messages.infos.clear();
        EXPECT_FALSE(OpenOdb(path, messages));
        EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Soubor %1 nelze otevřít: není to "
                                                             "obyčejný soubor")
                                                  .arg(QFileInfo(path).fileName())});
    }
}

}  // namespace
}  // namespace vkm
