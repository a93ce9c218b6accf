// "Ulož": the DBF table and the ODB file written from a download store, byte for byte
// and as another reader sees them.
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>
#include <cstring>
#include <memory>

#include "DataFixture.h"
#include "RecordingView.h"
#include "data/OdbReader.h"
#include "data/RecordStamps.h"
#include "data/SaveReadings.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedTimeZone.h"

namespace vkm {
namespace {

// Runs the save command from a filled download store to a file on disk and checks the result as
// raw bytes, through outside readers and through the traces left in the view and the messages. A
// test first puts readings, channel count, interval and newest time into the program, then sets
// the conversion of its channels, then saves. The save takes its format from the recording view
// and its file name from a queue of dialog answers, so an empty queue stands for a cancelled
// dialog. Program, view, messages and dialog request live through the whole test, so loops over
// several saves reset what an earlier pass would leave behind.
class ExportTest : public ::testing::Test {
  protected:
    ExportTest() {
        // Holds the program's clock at 09:05:59 on 7 March 2024, so nothing that asks it depends
        // on when the tests run. A test that needs a later moment of saving replaces this function
        // after its download.
        program.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59)); };
    }

    // A download of `readings` on `channels` channels whose newest record is at `reference`.
    void Downloaded(const std::vector<int>& readings, int channels, int interval,
                    const QDateTime& reference) {
        auto made = std::make_shared<DownloadStore>();
        DownloadStore& store = *made;
        // The store counts readings from 1 while the vector counts from 0, hence readings[k - 1]
        // below. A reading is split over two byte arrays: 801 is 0x321, so the low byte is 0x21
        // and the high byte 0xF3. The shift binds tighter than the OR, so the upper four bits are
        // set around the top four bits of the value and must be ignored when it is read back.
        store.ReadingCount = static_cast<int>(readings.size());
        for (int k = 1; k <= store.ReadingCount; ++k) {
            store.LowBytes[k] = static_cast<std::uint8_t>(readings[k - 1] & 0xFF);
            store.HighBytes[k] = static_cast<std::uint8_t>(0xF0 | readings[k - 1] >> 8);
        }
        store.DataChannelCount = static_cast<std::uint8_t>(channels);
        store.IntervalSeconds = interval;
        // Needs IntervalSeconds in place first, because the reference time is rounded down to a
        // multiple of the interval. The finished store is handed to the program last, so the
        // program does not see a half-filled one.
        TakeReference(store, reference);
        program.download.Replace(made);
    }

    // Channels count from 1. The exported value is reading / gain + offset: with gain 2 and offset
    // 0.5 the reading 801 becomes 401.000. A gain of 0 marks a channel that is not set, and its
    // readings go out unconverted, without the offset.
    void SetChannel(int channel, double gain, double offset) {
        program.conversion.ChannelGain[channel] = gain;
        program.conversion.ChannelOffset[channel] = offset;
    }

    // "Ulož" with the user naming `name` in the save dialog; the file's path.
    QString Save(bool dbf, const QString& name) {
        view.dbf = dbf;
        const QString path = dir.filePath(name);
        // The answer waits in a queue until a dialog asks for it. A save refused before its dialog
        // leaves it there for the next save, so such a test has to clear the queue. The path
        // returned is the one the user named; the file on disk has a longer name when the save
        // appends an extension.
        messages.saveAnswers.push_back(path);
        SaveReadings(program.data, view, dialog);
        return path;
    }

    QJsonArray SavedRecords(bool dbf = true) {
        // The reader returns a pair: element 0 describes the fields, element 1 holds the records.
        return test::ReadWithDbfread(Save(dbf, QStringLiteral("data.dbf")))[1].toArray();
    }

    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    test::RecordingMessages messages;
    // Built from messages, so it has to stay declared after it: members are constructed in the
    // order of declaration and destroyed in reverse.
    Program program{messages};
    test::RecordingView view;
    // One request serves the successive saves of a test, so what a DBF save put into it must not
    // show up in a later ODB save.
    SaveFileRequest dialog;
};

QByteArray Descriptor(const char* name, char type, int length, int places, bool datum) {
    // A field descriptor takes 32 bytes, and what is not set here stays zero. The name has to be
    // shorter than 11 characters, so that a zero byte still ends it before the type letter at byte
    // 11.
    QByteArray bytes(32, '\0');
    std::memcpy(bytes.data(), name, std::strlen(name));
    bytes[11] = type;
    bytes[16] = static_cast<char>(length);
    bytes[17] = static_cast<char>(places);
    bytes[18] = datum ? 0 : 1;  // dbfUnique / dbfDuplicates
    bytes[19] = datum ? 1 : 0;  // dbfDescending / dbfAscending
    return bytes;
}

TEST_F(ExportTest, DbfTableBytesForThreeRecordsOverTheLeapDay) {
    // Six readings on two channels make three records, ten minutes apart and counted back from
    // 00:10 on 1 March: 23:50 on 29 February, 00:00 and 00:10. Readings alternate between the
    // channels, so 801, 4095 and 100 belong to the first, and 0, 12 and 3 to the second.
    Downloaded({801, 0, 4095, 12, 100, 3}, 2, 600, QDateTime(QDate(2024, 3, 1), QTime(0, 10)));
    SetChannel(1, 2.0, 0.5);
    SetChannel(2, 4.0, -10.0);

    const QString path = Save(true, QStringLiteral("leap.dbf"));

    // The table header carries the date of the computer's own clock, not the one that program.now
    // gives, so the expected bytes cannot be constants.
    const QDate today = QDate::currentDate();
    QByteArray header(32, '\0');
    header[0] = 3;
    header[1] = static_cast<char>(today.year() % 100);
    header[2] = static_cast<char>(today.month());
    header[3] = static_cast<char>(today.day());
    header[4] = 3;                       // records
    // The count and the lengths are little-endian numbers. These values fit into their lowest
    // byte, and the bytes above stay zero. 161 is past the range of a signed char, so the cast
    // keeps just its bit pattern, 0xA1.
    header[8] = static_cast<char>(161);  // header length 32 * 4 + 33
    header[10] = 31;                     // record length
    // A record is a blank deletion flag and then fields of 8, 6, 8 and 8 characters with nothing
    // between them, 31 in total. That is why 0.00 and 2048.000 run together in the second record:
    // the value fills its field to the last character. 0x0D closes the field descriptors and 0x1A
    // the file.
    const QByteArray expected =
        header + Descriptor("DATUM", 'D', 8, 0, true) + Descriptor("CAS", 'F', 6, 2, false) +
        Descriptor("DATA1", 'F', 8, 3, false) + Descriptor("DATA2", 'F', 8, 3, false) + "\x0D" +
        " 20240229 23.50 401.000 -10.000" + " 20240301  0.002048.000  -7.000" +
        " 20240301  0.10  50.500  -9.250" + "\x1A";
    EXPECT_EQ(test::FileBytes(path), expected);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(" | ").toStdString();
}

// The first `count` values of each record.
QJsonArray Leading(const QJsonArray& records, int count) {
    // `count` must not exceed the number of values in a record, since the elements are taken by
    // index. Records keep their order, and the result can be compared with a plain literal
    // whatever the channels hold.
    QJsonArray result;
    for (const QJsonValue record : records) {
        QJsonArray head;
        for (int i = 0; i < count; ++i) head.append(record.toArray()[i]);
        result.append(head);
    }
    return result;
}

TEST_F(ExportTest, StampsStepBackOverDaysMonthsAndYears) {
    // A time is written as hour + minute / 100, so 23.5 means 23:50 and 0.1 means 00:10. The last
    // stamp of a case is its reference and the earlier ones lie whole intervals before it: three
    // records at 600 s ending at 00:10 begin 20 minutes earlier, on the day before.
    const struct {
        const char* name;
        QDateTime reference;
        int interval;
        int records;
        QJsonArray
            stamps;  // "Datum" and "Cas" of each record, oldest first, and "Sec" below a minute
    } cases[] = {
        {"leap day",
         {QDate(2024, 3, 1), QTime(0, 10)},
         600,
         3,
         QJsonArray{QJsonArray{"2024-02-29", 23.5}, QJsonArray{"2024-03-01", 0.0},
                    QJsonArray{"2024-03-01", 0.1}}},
        {"no leap day",
         {QDate(2023, 3, 1), QTime(0, 10)},
         600,
         3,
         QJsonArray{QJsonArray{"2023-02-28", 23.5}, QJsonArray{"2023-03-01", 0.0},
                    QJsonArray{"2023-03-01", 0.1}}},
        {"year end",
         {QDate(2024, 1, 1), QTime(0, 0)},
         3600,
         2,
         QJsonArray{QJsonArray{"2023-12-31", 23.0}, QJsonArray{"2024-01-01", 0.0}}},
        // The real year, not "20" and two digits.
        {"before 2000",
         {QDate(2000, 1, 1), QTime(0, 10)},
         600,
         3,
         QJsonArray{QJsonArray{"1999-12-31", 23.5}, QJsonArray{"2000-01-01", 0.0},
                    QJsonArray{"2000-01-01", 0.1}}},
        {"seconds",
         {QDate(2024, 3, 1), QTime(0, 0, 30)},
         30,
         3,
         QJsonArray{QJsonArray{"2024-02-29", 23.59, 30}, QJsonArray{"2024-03-01", 0.0, 0},
                    QJsonArray{"2024-03-01", 0.0, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One channel makes one record of each reading, so the record count is simply the length
        // of the vector. The value 5 is a filler that Leading cuts off again.
        Downloaded(std::vector<int>(static_cast<std::size_t>(c.records), 5), 1, c.interval,
                   c.reference);
        SetChannel(1, 1.0, 0.0);
        const QJsonArray table = test::ReadWithDbfread(Save(true, QStringLiteral("stamps.dbf")));
        // Below a minute the seconds stand between the time and the first channel, so the stamp is
        // three values long instead of two.
        const int stampFields = c.interval < 60 ? 3 : 2;
        EXPECT_EQ(Leading(table[1].toArray(), stampFields), c.stamps);
    }
}

TEST_F(ExportTest, ShortIntervalsAddTheSecondsField) {
    Downloaded({1, 2}, 2, 30, QDateTime(QDate(2024, 5, 5), QTime(12, 0, 30)));
    SetChannel(1, 1.0, 0.0);
    SetChannel(2, 1.0, 0.0);
    const QString path = Save(true, QStringLiteral("short.dbf"));
    EXPECT_EQ(test::ReadWithDbfread(path)[0].toArray(),
              QJsonDocument::fromJson(R"([["DATUM","D",8,0],["CAS","F",6,2],["SEC","N",4,0],
                                          ["DATA1","F",8,3],["DATA2","F",8,3]])")
                  .array());
    const QByteArray bytes = test::FileBytes(path);
    // The length fits a signed char, so the byte can be compared without going through an unsigned
    // type.
    EXPECT_EQ(static_cast<int>(bytes[10]), 35);  // record length 31 + 4
    // Flag 1, date 8, time 6, seconds 4 and two values of 8 make 35 characters. The end mark adds
    // one, hence the 36 bytes printed on a failure.
    EXPECT_TRUE(bytes.endsWith(" 20240505 12.00  30   1.000   2.000\x1A"))
        << bytes.right(36).toStdString();
}

// Local time in Prague: on 31 March 2024 02:00 becomes 03:00, on 27 October 03:00 becomes
// 02:00. The logger measured every hour all the same.
TEST_F(ExportTest, StampsAreRightAcrossADaylightSavingChange) {
    // Has to be in force before the first local time is made, since the conversions to local time
    // below depend on the zone of the process.
    test::ScopedTimeZone prague("Europe/Prague");
    // The reference is kept in UTC seconds, where hours are evenly spaced. In spring 02:00 UTC is
    // 04:00 local time, and the records at 23:00, 00:00, 01:00 and 02:00 UTC read 0, 1, 3 and 4
    // o'clock. In autumn 00:00 and 01:00 UTC both read 2 o'clock, so that stamp rightly comes
    // twice.
    const struct {
        const char* name;
        qint64 referenceUtc;
        int records;
        QJsonArray stamps;
    } cases[] = {
        {"spring", QDateTime(QDate(2024, 3, 31), QTime(2, 0), Qt::UTC).toSecsSinceEpoch(), 4,
         QJsonArray{QJsonArray{"2024-03-31", 0.0}, QJsonArray{"2024-03-31", 1.0},
                    QJsonArray{"2024-03-31", 3.0}, QJsonArray{"2024-03-31", 4.0}}},
        {"autumn", QDateTime(QDate(2024, 10, 27), QTime(3, 0), Qt::UTC).toSecsSinceEpoch(), 5,
         QJsonArray{QJsonArray{"2024-10-27", 1.0}, QJsonArray{"2024-10-27", 2.0},
                    QJsonArray{"2024-10-27", 2.0}, QJsonArray{"2024-10-27", 3.0},
                    QJsonArray{"2024-10-27", 4.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Downloaded(std::vector<int>(static_cast<std::size_t>(c.records), 5), 1, 3600,
                   QDateTime::fromSecsSinceEpoch(c.referenceUtc));
        // RefSecond follows the clock on the wall: 04:00 gives 14400 on both days, although three
        // hours have passed since midnight in spring and five in autumn. Stepping back from this
        // number alone would give wrong stamps; the instant is needed as well.
        EXPECT_EQ(program.download.Value().RefSecond(), 4 * 3600);
        SetChannel(1, 1.0, 0.0);
        EXPECT_EQ(Leading(SavedRecords(), 2), c.stamps);
    }
}

TEST_F(ExportTest, ReferenceInTheRepeatedHourIsTheInstantOfItsOwnPass) {
    test::ScopedTimeZone prague("Europe/Prague");
    // 02:30 summer time, then 02:30 winter time: both are rounded to their own 02:00.
    for (const int utcHour : {0, 1}) {
        const QDateTime half =
            QDateTime(QDate(2024, 10, 27), QTime(utcHour, 30), Qt::UTC).toLocalTime();
        // Makes sure the zone is really in effect: both 00:30 and 01:30 UTC must show as 02:30, or
        // the checks below would not test the repeated hour.
        ASSERT_EQ(half.time(), QTime(2, 30));
        DownloadStore store;
        store.IntervalSeconds = 3600;
        TakeReference(store, half);
        EXPECT_EQ(store.RefSecond(), 2 * 3600);
        // RefSecond is 7200 in both passes and cannot tell them apart, so the instants are
        // compared in UTC, where they are an hour apart.
        EXPECT_EQ(store.RefInstant.toUTC(),
                  QDateTime(QDate(2024, 10, 27), QTime(utcHour, 0), Qt::UTC));
    }
}

TEST_F(ExportTest, ValuesUseAPointAndTheFieldWidthAndUnsetGainsKeepRawCounts) {
    // A Czech default locale writes a decimal comma, which must not reach the table.
    QLocale::setDefault(QLocale(QLocale::Czech));
    // Seven readings on three channels make two full records: 0, 1, 77 and 0, 2, 4095. The last
    // reading, 9, belongs to an unfinished record and is left out of the table. Channel 2 gives 1
    // / 3 - 1 = -0.667 and 2 / 3 - 1 = -0.333. Channel 1 shows 12345.67, which tells cutting from
    // rounding: rounded to two places it would be 12345.68.
    Downloaded({0, 1, 77, 0, 2, 4095, 9}, 3, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 12345.678);  // nine characters: cut to the field's eight
    SetChannel(2, 3.0, -1.0);
    SetChannel(3, 0.0, 5.0);  // a channel no site choice has set

    const QString path = Save(true, QStringLiteral("values.dbf"));
    // The default locale belongs to the whole process, so it is put back at once, before a later
    // check or test can depend on it.
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(test::ReadWithDbfread(path)[1].toArray(),
              (QJsonArray{QJsonArray{"2024-06-01", 11.5, 12345.67, -0.667, 77.0},
                          QJsonArray{"2024-06-01", 12.0, 12345.67, -0.333, 4095.0}}));
    // The parsed numbers above say nothing about padding, so the three neighbouring fields are
    // checked as text, each eight characters wide.
    EXPECT_TRUE(test::FileBytes(path).contains("12345.67  -0.667  77.000"));
}

TEST_F(ExportTest, SevenReadingsOnTwoChannelsGiveThreeRecordsAndSevenOdbReadings) {
    const std::vector<int> readings = {10, 20, 30, 40, 50, 60, 70};
    Downloaded(readings, 2, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 0.0);
    SetChannel(2, 1.0, 0.0);

    // Just complete records are stamped and the newest of them gets the reference time: 50 and 60
    // stand at 12:00, while the seventh reading is not in the table.
    EXPECT_EQ(Leading(SavedRecords(), 4), (QJsonArray{QJsonArray{"2024-06-01", 11.4, 10.0, 20.0},
                                                      QJsonArray{"2024-06-01", 11.5, 30.0, 40.0},
                                                      QJsonArray{"2024-06-01", 12.0, 50.0, 60.0}}));

    const QByteArray odb = test::FileBytes(Save(false, QStringLiteral("data.odb")));
    // The raw format keeps the odd reading too. A reading below 128 is one character 32 higher and
    // then a blank for its zero upper part: 10 becomes character 42, an asterisk, and 70 becomes
    // 102, the letter f.
    EXPECT_EQ(odb, QByteArray("2 2024 6 1 12 0 600 \r\n* 4 > H R \\ f \r\n"));
}

// Saved minutes after the download, the file still stamps its records as the download did.
TEST_F(ExportTest, OdbHeaderHoldsTheNewestRecordsMinuteNotTheMinuteOfSaving) {
    Downloaded({1, 2}, 1, 60, QDateTime(QDate(2024, 3, 7), QTime(9, 5, 40)));
    // Moves the clock on between download and save. A writer that asked for the current time would
    // put 9 12 into the header instead of 9 5.
    program.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 12, 3)); };
    const QString path = Save(false, QStringLiteral("later.odb"));
    EXPECT_TRUE(test::FileBytes(path).startsWith("1 2024 3 7 9 5 60 \r\n"));
    const auto reopened = OpenOdb(path, messages);
    ASSERT_TRUE(reopened);
    // The header has no seconds. The instant still survives the round trip, because 09:05:40 was
    // already rounded down to 09:05:00 for the 60 s interval.
    EXPECT_EQ(reopened->download->RefInstant, program.download.Value().RefInstant);
}

TEST_F(ExportTest, OdbReadingsAreTwoCharactersAnd64ToALine) {
    // A reading is split in base 128, lower part first, with 32 added to both parts. 801 is 6 *
    // 128 + 33, giving 0x41 and 0x26; 4095 is 31 * 128 + 127, giving 0x9F and 0x3F, the highest
    // characters the packing can produce.
    Downloaded({801, 0, 4095}, 1, 10, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    EXPECT_EQ(test::FileBytes(Save(false, QStringLiteral("three.odb"))),
              QByteArray("1 2024 6 1 12 0 10 \r\n\x41\x26  \x9F\x3F\r\n"));

    const struct {
        // No readings leave the header alone; 64 fill one line exactly and must not add an empty
        // one; 129 put a single reading, two characters, on a third line.
        int readings;
        std::vector<int> lineLengths;  // after the header line
    } cases[] = {{0, {}}, {64, {128}}, {128, {128, 128}}, {129, {128, 128, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readings);
        std::vector<int> readings(static_cast<std::size_t>(c.readings));
        for (std::size_t i = 0; i < readings.size(); ++i)
            readings[i] = static_cast<int>(i * 31 % 4096);
        Downloaded(readings, 2, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        QList<QByteArray> lines =
            test::FileBytes(Save(false, QStringLiteral("lines.odb"))).split('\n');
        // Splitting at the line feeds leaves an empty last piece exactly when the file ends with
        // one. It has to be taken off before the data lines are counted.
        ASSERT_EQ(lines.takeLast(), QByteArray());  // the file ends with a line end
        EXPECT_EQ(lines.takeFirst(), QByteArray("2 2024 6 1 12 0 600 \r"));
        std::vector<int> lengths;
        QByteArray data;
        for (const QByteArray& line : lines) {
            ASSERT_TRUE(line.endsWith('\r'));
            lengths.push_back(static_cast<int>(line.size()) - 1);
            data += line.chopped(1);
        }
        EXPECT_EQ(lengths, c.lineLengths);
        for (int k = 0; k < c.readings; ++k) {
            // Undoes the packing by hand, so the test does not lean on the program's own reader.
            // The lower part reaches 0x9F, which is negative where char is signed, hence the cast;
            // the upper part stays at 0x3F or below and needs none.
            const int raw =
                (static_cast<std::uint8_t>(data[2 * k]) - 32) + (data[2 * k + 1] - 32) * 128;
            ASSERT_EQ(raw, readings[static_cast<std::size_t>(k)]) << "reading " << k + 1;
        }
    }
}

TEST_F(ExportTest, FinishedExportHidesTheGaugeAndLocksTheControls) {
    Downloaded({1, 2, 3, 4, 5}, 2, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 0.0);
    SetChannel(2, 1.0, 0.0);
    for (const bool dbf : {true, false}) {
        SCOPED_TRACE(dbf ? "DBF" : "ODB");
        view = {};
        // Starts with the gauge showing, so the check that it is hidden at the end cannot pass
        // merely because it was never touched.
        view.gaugeVisible = true;
        // The flag is shared with the queued call, which keeps it alive for as long as the call is
        // waiting. The call runs when events are processed, so a save that did so while writing
        // would set the flag.
        const auto queuedRan = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            qApp, [queuedRan] { *queuedRan = true; }, Qt::QueuedConnection);
        const QString path =
            Save(dbf, dbf ? QStringLiteral("done.dbf") : QStringLiteral("done.odb"));
        EXPECT_EQ(view.repaints, 1);  // the window is repainted before the gauge shows
        // The gauge counts records for the table and readings for the raw file. Five readings on
        // two channels are two full records, so DBF steps twice and ODB five times.
        EXPECT_EQ(view.gaugeMaximum, dbf ? 2 : 5);
        EXPECT_EQ(view.progressSteps, dbf ? 2 : 5);
        EXPECT_FALSE(*queuedRan);  // no other handler runs in the middle of a write
        // Delivers the queued call inside its own pass, and also anything the save itself may have
        // queued, before the final state of the window is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(view.gaugeVisible);
        EXPECT_EQ(view.gaugeValue, 0);
        EXPECT_FALSE(view.saveEnabled);
        EXPECT_FALSE(view.exportChoiceEnabled);
        // After a finished save the path just written becomes the suggestion for the next one.
        EXPECT_EQ(program.download.SuggestedFileName, path);
        EXPECT_TRUE(messages.infos.isEmpty());
    }
}

TEST_F(ExportTest, SaveDialogIsPreparedForTheChosenFormatAndCancellingChangesNothing) {
    Downloaded({1, 2}, 2, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    program.download.SuggestedFileName = QStringLiteral("ZDAR");
    for (const bool dbf : {true, false}) {
        view = {};
        view.dbf = dbf;
        // DBF comes first and ODB second on the same request, so the extra CSV type has to be
        // taken out again for the second pass to find none.
        SaveReadings(program.data, view, dialog);  // no answer queued: cancelled
        ASSERT_FALSE(messages.saveRequests.empty());
        const SaveFileRequest request = messages.saveRequests.back();
        EXPECT_EQ(request.suggestedName,
                  dbf ? QStringLiteral("ZDAR.dbf") : QStringLiteral("ZDAR.odb"));
        EXPECT_EQ(request.defaultSuffix, dbf ? QStringLiteral("dbf") : QStringLiteral("odb"));
        EXPECT_EQ(request.filter,
                  dbf ? QStringLiteral("Dbase (*.dbf)") : QStringLiteral("VkmData (*.odb)"));
        EXPECT_EQ(request.moreTypes.size(), dbf ? 1 : 0);
        if (dbf) {
            EXPECT_EQ(request.moreTypes[0].filter,
                      QStringLiteral("CSV pro tabulkový procesor (*.csv)"));
            EXPECT_EQ(request.moreTypes[0].suffix, QStringLiteral("csv"));
        }
        EXPECT_TRUE(view.saveEnabled);
        EXPECT_TRUE(view.exportChoiceEnabled);
        // Still -1 and not a count: the gauge is not started before a file name is known.
        EXPECT_EQ(view.gaugeMaximum, -1);
    }
    EXPECT_EQ(program.download.SuggestedFileName, QStringLiteral("ZDAR"));
    EXPECT_TRUE(Files().isEmpty());
}

// A site name with a dot in it ("Č.Buděj.") must not lose the format's extension.
TEST_F(ExportTest, TheFileNameAlwaysEndsInTheFormatsExtension) {
    Downloaded({1, 2}, 2, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 0.0);
    SetChannel(2, 1.0, 0.0);
    // What follows a dot counts as an extension if it fits the chosen format, in upper or lower
    // case; otherwise the right one is appended. CSV belongs to the DBF choice, so sheet.CSV stays
    // as it is there, while sheet.csv becomes sheet.csv.odb under ODB.
    const struct {
        bool dbf;
        const char* chosen;
        const char* written;
    } cases[] = {
        {true, "Č.Buděj", "Č.Buděj.dbf"},      {false, "Č.Buděj", "Č.Buděj.odb"},
        {true, "plain", "plain.dbf"},          {true, "kept.DBF", "kept.DBF"},
        {false, "data.dbf", "data.dbf.odb"},   {true, "sheet.CSV", "sheet.CSV"},
        {false, "sheet.csv", "sheet.csv.odb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Set anew in each pass, because a successful save replaces the suggestion with the full
        // path of its file.
        program.download.SuggestedFileName = QStringLiteral("Č.Buděj");
        view = {};
        Save(c.dbf, QString::fromUtf8(c.chosen));
        EXPECT_EQ(messages.saveRequests.back().suggestedName,
                  QStringLiteral("Č.Buděj.") + (c.dbf ? "dbf" : "odb"));
        EXPECT_EQ(Files(), QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(program.download.SuggestedFileName, dir.filePath(QString::fromUtf8(c.written)));
        // Leaves the folder empty for the next pass, which expects to find exactly its own file.
        QFile::remove(dir.filePath(QString::fromUtf8(c.written)));
    }
}

// No channel count (the logger never answered) refuses both formats: a file with 0
// channels could not be read back.
TEST_F(ExportTest, SavingIsRefusedForChannelCountsItCannotWrite) {
    const struct {
        int channels;
        bool dbf;
        QString message;
    } cases[] = {
        {0, true, QStringLiteral("Data nelze uložit: VKM neudal počet kanálů.")},
        {0, false, QStringLiteral("Data nelze uložit: VKM neudal počet kanálů.")},
        {9, true, QStringLiteral("Data nelze uložit do DBF: počet kanálů 9 není 1 až 8.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Nine readings make one full record even on nine channels, so the refusal comes from the
        // channel count and not from an empty table.
        Downloaded({1, 2, 3, 4, 5, 6, 7, 8, 9}, c.channels, 600,
                   QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        messages.infos.clear();
        Save(c.dbf, QStringLiteral("refused.dbf"));
        EXPECT_EQ(messages.infos, QStringList{c.message});
        EXPECT_TRUE(messages.saveRequests.empty());
        EXPECT_TRUE(view.saveEnabled);
        EXPECT_TRUE(Files().isEmpty());
        // The refusal comes before the dialog, so the name queued by Save was not used. Left in
        // place, it would be taken as the answer to the ODB save after the loop.
        messages.saveAnswers.clear();
    }
    // The ODB file carries raw counts and no conversion: it is still written.
    EXPECT_TRUE(test::FileBytes(Save(false, QStringLiteral("raw.odb")))
                    .startsWith("9 2024 6 1 12 0 600 \r\n"));
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyByACompleteNewOne) {
    // Enough readings to pass the 4096-byte limit in each format. The smallest file is the ODB
    // one: two characters a reading already make 6000 bytes.
    std::vector<int> readings(3000);
    for (std::size_t i = 0; i < readings.size(); ++i) readings[i] = static_cast<int>(i % 4096);
    Downloaded(readings, 1, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 0.0);
    for (const char* file : {"keep.dbf", "keep.csv", "keep.odb"}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        // CSV has no choice of its own in the view. It is written under the DBF choice when the
        // name ends in .csv.
        const bool dbf = !name.endsWith(QStringLiteral(".odb"));
        QFile old(dir.filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old file");
        old.close();
        messages.errors.clear();
        view = {};
        {
            // The limit lasts to the end of this block, so the second save below runs without it
            // and can finish.
            test::FileSizeLimit disk(4096);  // the disk fills up on the way
            Save(dbf, name);
        }
        EXPECT_FALSE(messages.errors.isEmpty());
        if (!name.endsWith(QStringLiteral(".dbf"))) {
            EXPECT_TRUE(messages.errors.constFirst().startsWith(
                QStringLiteral("Soubor %1 nebyl uložen: ")
                    .arg(QDir::toNativeSeparators(dir.filePath(name)))))
                << messages.errors.constFirst().toStdString();
        }
        EXPECT_EQ(test::FileBytes(dir.filePath(name)), QByteArray("the user's old file"));
        EXPECT_EQ(Files(), QStringList{name}) << "no half-written file is left behind";
        EXPECT_TRUE(view.saveEnabled);  // the user can try again
        EXPECT_TRUE(view.exportChoiceEnabled);
        EXPECT_FALSE(view.gaugeVisible);

        // The same save again, now with room: the failed attempt must not stand in its way. A size
        // above 4096 shows that the file went past the point where the first one broke off.
        Save(dbf, name);
        EXPECT_GT(test::FileBytes(dir.filePath(name)).size(), 4096);
        EXPECT_EQ(Files(), QStringList{name});
        QFile::remove(dir.filePath(name));
    }
}

// Replacing a file keeps what the user set up around it: its permission bits, and a name
// that is a link to a file elsewhere (a shared folder) stays that link.
TEST_F(ExportTest, ReplacingKeepsPermissionsAndALinkedName) {
    Downloaded({1, 2, 3, 4}, 1, 600, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    SetChannel(1, 1.0, 0.0);
    QTemporaryDir shared;
    // Qt reports the rights of the current user beside those of the owner. Both pairs have to be
    // named, or the comparison after the save would fail on a file whose mode did not change.
    const auto groupReadable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                               QFile::WriteUser | QFile::ReadGroup;
    for (const bool dbf : {true, false}) {
        SCOPED_TRACE(dbf ? "DBF" : "ODB");
        const QString name = dbf ? QStringLiteral("linked.dbf") : QStringLiteral("linked.odb");
        const QString target = shared.filePath(name);
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's old file");
        old.close();
        ASSERT_TRUE(QFile::setPermissions(target, groupReadable));
        ASSERT_TRUE(QFile::link(target, dir.filePath(name)));

        Save(dbf, name);

        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath(name)).isSymLink());
        // The old text is 19 bytes long, so more than 20 can only be new content. The ODB file for
        // these four readings has 32.
        EXPECT_GT(test::FileBytes(target).size(), 20);  // the new file, where the link points
        EXPECT_EQ(QFile::permissions(target), groupReadable);
        // The name with a star also matches a leftover that begins with the name of the target and
        // goes on with a suffix.
        EXPECT_EQ(QDir(shared.path()).entryList({name + "*"}, QDir::Files), QStringList{name});
    }
}

// The CSV beside the DBF table: the same records, as Python's csv module reads them.
TEST_F(ExportTest, CsvHoldsTheRecordsOfTheTable) {
    const struct {
        const char* name;
        int interval;
        QDateTime reference;
    } cases[] = {
        {"minutes", 600, {QDate(2024, 3, 1), QTime(0, 10)}},
        {"seconds", 30, {QDate(2024, 3, 1), QTime(0, 0, 30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seven readings on two channels: both files must leave out the seventh and hold three
        // records.
        Downloaded({801, 0, 4095, 12, 100, 3, 7}, 2, c.interval, c.reference);
        SetChannel(1, 2.0, -300.25);
        SetChannel(2, 4.0, 0.5);
        const QJsonArray table = test::ReadWithDbfread(Save(true, QStringLiteral("same.dbf")));
        view = {};
        const QJsonArray sheet = test::ReadCsvWithPython(Save(true, QStringLiteral("same.csv")));

        const bool seconds = c.interval < 60;
        // The header is the same for short intervals. The seconds become part of the time, as in
        // 23:59:30, where the table has a field of its own for them, so a row stays at four cells.
        const QStringList header = {"Datum", "Cas", "Data1", "Data2"};
        ASSERT_EQ(sheet.size(), 4);
        EXPECT_EQ(sheet[0].toVariant().toStringList(), header);
        const QJsonArray records = table[1].toArray();
        ASSERT_EQ(records.size(), 3);
        for (int r = 0; r < 3; ++r) {
            const QJsonArray record = records[r].toArray();
            const QStringList row = sheet[r + 1].toVariant().toStringList();
            ASSERT_EQ(row.size(), 4);
            EXPECT_EQ(row[0], record[0].toString());
            // "Cas" is hour + minute / 100; "Sec" follows it where the table has it.
            const int hhmm = qRound(record[1].toDouble() * 100);
            // 23.5 has become 2350 here and splits into 23 and 50, both padded to two digits.
            QString time = QStringLiteral("%1:%2")
                               .arg(hhmm / 100, 2, 10, QLatin1Char('0'))
                               .arg(hhmm % 100, 2, 10, QLatin1Char('0'));
            if (seconds)
                time += QStringLiteral(":%1").arg(record[2].toInt(), 2, 10, QLatin1Char('0'));
            EXPECT_EQ(row[1], time);
            for (int v = 0; v < 2; ++v) {
                EXPECT_EQ(QString(row[2 + v]).replace(u',', u'.').toDouble(),
                          record[(seconds ? 3 : 2) + v].toDouble())
                    << row[2 + v].toStdString();
            }
        }
    }
}

TEST_F(ExportTest, CsvBytesCarryAMarkCommasAndCrLf) {
    Downloaded({801, 0, 5, 6}, 2, 10, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    SetChannel(1, 2.0, -500.0);
    SetChannel(2, 4.0, 0.5);
    // The mark is a literal of its own because a hex escape runs on as long as hex digits follow,
    // and the D and a of "Datum" are such digits. Values have a decimal comma, so the cells are
    // separated by semicolons: 801 / 2 - 500 gives -99,500.
    EXPECT_EQ(test::FileBytes(Save(true, QStringLiteral("bytes.csv"))),
              QByteArray("\xEF\xBB\xBF"
                         "Datum;Cas;Data1;Data2\r\n"
                         "2024-02-29;23:59:50;-99,500;0,500\r\n"
                         "2024-03-01;00:00:00;-497,500;2,000\r\n"));
    EXPECT_TRUE(messages.errors.isEmpty());
}

// The cells of a spreadsheet (.ods) as [type, value] per cell, row by row.
QJsonArray SpreadsheetCells(const QString& path) {
    // A cell keeps its content in a different attribute for each type, so the script takes the
    // first one present. Values come back as text, which is why the test below compares with
    // "-99.5" and not with a number. A plain text cell, as in the header row, has null for its
    // value.
    const char* script = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
print(json.dumps([[[c.get(O + 'value-type'),
                    c.get(O + 'value') or c.get(O + 'date-value') or c.get(O + 'time-value')]
                   for c in row.iter(T + 'table-cell')] for row in root.iter(T + 'table-row')]))
)";
    return test::RunPythonReader(script, path);
}

// LibreOffice, told only the separator, the encoding and a Czech locale, reads the values as
// numbers and the dates and times as such.
TEST_F(ExportTest, CsvOpensInASpreadsheetWithNumbersAndDates) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
    Downloaded({801, 0, 5, 6}, 2, 10, QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    SetChannel(1, 2.0, -500.0);
    SetChannel(2, 4.0, 0.5);
    const QString csv = Save(true, QStringLiteral("sheet.csv"));

    // A profile of its own keeps the conversion away from the user's settings and from a
    // LibreOffice that is already running.
    QTemporaryDir profile;
    QProcess convert;
    // In the filter options 59 is the character code of the semicolon and 1029 stands for the
    // Czech locale, without which -99,500 would not be read as a number with a decimal comma.
    convert.start(
        office,
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--infilter=CSV:59,34,76,1,,1029"), QStringLiteral("--convert-to"),
         QStringLiteral("ods"), QStringLiteral("--outdir"), dir.path(), csv});
    // Up to four minutes, as the first start has to build the new profile. The wait also fails if
    // the program could not be started.
    ASSERT_TRUE(convert.waitForFinished(240'000)) << "LibreOffice did not finish";
    // The converter keeps the base name and changes the extension, so sheet.csv comes out as
    // sheet.ods in the same folder.
    const QJsonArray rows = SpreadsheetCells(dir.filePath(QStringLiteral("sheet.ods")));
    ASSERT_EQ(rows.size(), 3) << QJsonDocument(rows).toJson().toStdString();
    EXPECT_EQ(rows[1].toArray(),
              (QJsonArray{QJsonArray{"date", "2024-02-29"}, QJsonArray{"time", "PT23H59M50S"},
                          QJsonArray{"float", "-99.5"}, QJsonArray{"float", "0.5"}}));
    EXPECT_EQ(rows[2].toArray()[2], (QJsonArray{"float", "-497.5"}));
}

}  // namespace
}  // namespace vkm
