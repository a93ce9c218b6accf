// A download, or an opened file, keeps the channel count, interval and reference instant it
// was read with: whatever is clicked in between, the table, the CSV file, the ODB file and
// the plot stamp its records as the data were made.
#include <QDir>
#include <functional>

#include "DataFixture.h"
#include "RecordingView.h"
#include "data/CsvExport.h"
#include "data/DownloadArchive.h"
#include "data/DownloadRecords.h"
#include "data/LoadedData.h"
#include "data/OdbExport.h"
#include "data/PlotSeries.h"
#include "sim/LoggerConfig.h"
#include "support/ScopedTimeZone.h"

namespace vkm {
namespace {

// European Union rules put the clock changes of this zone at 01:00 UTC: on 29 March 2026 from
// +01:00 to +02:00, on 25 October 2026 back again. The rows below are built around those two
// instants.
constexpr char kZone[] = "Europe/Prague";

QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Drives the window by clicks against a simulated logger and reads the results back from the files
// it writes. Download and OpenFile put data into the program; SwapLogger changes what is on the
// link without touching the window; Save, TableStamps and CsvStamps bring the stamps back in one
// text form, so both files compare with LocalStamps. Download and LocalStamps convert through the
// system's local zone, so a test with fixed instants must set its ScopedTimeZone before calling
// them.
class DownloadValueTest : public test::DataFixture {
  protected:
    // One site is enough: Save picks row 0 of the list, and the tests here look at stamps and
    // counts, not at converted values.
    void SetUp() override {
        WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"}});
    }

    // Two-channel data: `records` counts pairs, so 4 records are 8 readings. `sendOnly` counts
    // single readings, so 6 lets three records through and 5 lets two through with an odd reading
    // left over. `at` is the moment of the download; the newest record is expected on the
    // interval's grid at or before it.
    void Download(std::uint8_t intervalCode, int records, const QDateTime& at,
                  std::optional<std::size_t> sendOnly = std::nullopt) {
        sim::LoggerConfig config;
        config.intervalCode = intervalCode;
        config.readings = sim::PatternReadings(std::size_t(records), 2);
        config.faults.sendOnlyReadings = sendOnly;
        // The clock is set before Start and the click, so the download sees this moment and not
        // one left by an earlier case.
        now = at.toLocalTime();
        Start(config, true);
        QTest::mouseClick(form->PrenosButon, Qt::LeftButton);
    }

    // Opens `bytes` as the ODB file `name` in the program's folder.
    void OpenFile(const QString& name, const QByteArray& bytes) {
        // The file is closed before Open so that its bytes are on disk when the program reads
        // them. A failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
        const QString path = PathOf(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Open(path);
    }

    void Open(const QString& path) {
        // A window that already exists is kept, so a file can be opened over the data of an
        // earlier download. The default logger is started only when a test begins with a file. The
        // answer is queued first because triggering the action asks for the path at once.
        if (!form) Start(sim::LoggerConfig{}, true);
        messages.openAnswers.push_back(path);
        form->OtevritODB1->trigger();
    }

    // Gives a full path only when the folder holds exactly one copy. None gives an empty string
    // and several give their names joined by spaces, which is no usable path but shows up in the
    // failure text. The caller must therefore clear the folder between cases.
    QString ArchiveCopy() const {
        const QStringList files =
            QDir(program.archive.Folder).entryList({QStringLiteral("*.odb")}, QDir::Files);
        return files.size() == 1 ? program.archive.Folder + files[0] : files.join(u' ');
    }

    // Another logger on the link, as when the technician plugs in the next one.
    void SwapLogger(sim::LoggerConfig config) {
        // The simulated logger lives in a member because the clicks that talk to it come after
        // this function returns. The link has to be closed and opened again, as a new port name
        // alone does not move an open connection.
        other = std::make_unique<sim::SimulatedLogger>(std::move(config));
        program.settings.PortName = QString::fromStdString(other->PortPath());
        program.link.CloseLink();
        program.link.OpenLink(program.settings.PortName);
    }

    QString Save(const QString& name) {
        // The save button stays disabled for a table until a site is chosen, and a click on a
        // disabled button does nothing. The path is queued before the click that asks for it.
        ClickSite(0);
        const QString path = PathOf(name);
        messages.saveAnswers.push_back(path);
        QTest::mouseClick(form->UloBtn, Qt::LeftButton);
        return path;
    }

    // "yyyy-MM-dd HH:mm:ss" of every record of the saved table.
    QStringList TableStamps(const QString& path) {
        dbf::TqdDBF table;
        table.SetFileName(path.toStdString());
        table.SetOpenMode(dbf::TOpenMode::dbfReadOnlyFile);
        // A marker instead of an empty list: a table that was never written must not pass for one
        // without records.
        if (!table.Open()) return {QStringLiteral("no table")};
        // Without seconds a two-channel table has four fields: DATUM, CAS, DATA1 and DATA2. The
        // count is tested first, so the field definition is looked at only in a longer table.
        const bool seconds = table.FieldCount() > 4 && table.FieldDef(3).Name() == "SEC";
        QStringList stamps;
        for (std::int32_t r = 0; r < table.RecordCount(); ++r) {
            table.GoToRecord(r);
            const QDate date = QDate::fromString(QString::fromStdString(table.GetField("DATUM")),
                                                 QStringLiteral("yyyyMMdd"));
            const double cas = std::stod(table.GetField("CAS"));
            const int hour = int(cas);
            // CAS holds hours before the point and minutes as two decimals: 8.4 is 08:40. Rounding
            // is needed because 5.1 - 5 is slightly below 0.1 in binary; truncating would turn
            // 05:10 into 05:09.
            const int minute = int(std::lround((cas - hour) * 100));
            const int second = seconds ? std::stoi(table.GetField("SEC")) : 0;
            stamps << QDateTime(date, QTime(hour, minute, second))
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        table.Close();
        return stamps;
    }

    // The same from the CSV file.
    static QStringList CsvStamps(const QString& path) {
        const QList<QByteArray> rows = test::FileBytes(path).split('\n');
        QStringList stamps;
        // Starts at 1 to pass over the heading row. The empty piece after the last line break has
        // fewer than two cells and is dropped below.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QList<QByteArray> cells = rows[i].trimmed().split(';');
            if (cells.size() < 2) continue;
            // A time of five characters, such as 09:00, has no seconds and gets ":00", so it
            // compares equal to the table's stamps; 09:05:10 is kept as it is.
            const QString time = QString::fromLatin1(cells[1]);
            stamps << QString::fromLatin1(cells[0]) + u' ' +
                          (time.size() == 5 ? time + QStringLiteral(":00") : time);
        }
        return stamps;
    }

    // Empty until SwapLogger is called; each further call replaces and destroys the previous one.
    std::unique_ptr<sim::SimulatedLogger> other;
};

// What must come out: the newest record's instant, the interval and the record count.
struct Expected {
    // Given in UTC, so a local hour that occurs twice is still one definite instant.
    QDateTime newest;
    int interval = 0;
    // Whole records that arrived, not single readings and not what the logger announced.
    int records = 0;
    // No row overrides this, not even those that plug in a one-channel logger or click the channel
    // menu: the data keep the count they were read with.
    int channels = 2;
};

// Oldest first, as the files are written. The interval is subtracted on the UTC instant and only
// then turned into local time, so a clock change shows as a jump or a repeat. Four hourly records
// ending at 02:00 UTC on 25 October 2026 give 01:00, 02:00, 02:00 and 03:00.
QStringList LocalStamps(const Expected& e) {
    QStringList stamps;
    for (int r = e.records - 1; r >= 0; --r) {
        stamps << e.newest.addSecs(-qint64(r) * e.interval)
                      .toLocalTime()
                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return stamps;
}

// The plot is compared in milliseconds since the epoch, which tells the two passes of the repeated
// hour apart where the local text cannot.
std::vector<qint64> Instants(const Expected& e) {
    std::vector<qint64> instants;
    for (int r = e.records - 1; r >= 0; --r)
        instants.push_back(e.newest.addSecs(-qint64(r) * e.interval).toMSecsSinceEpoch());
    return instants;
}

// Each row makes data, disturbs the program, then checks the store and all four outputs against
// the same Expected. A setting taken from the window or the connected logger at save time, instead
// of from the data, shows as a wrong stamp or count.
TEST_F(DownloadValueTest, EveryOutputStampsTheRecordsAsTheDataWereMade) {
    const struct Row {
        const char* name;
        std::function<void()> made;     // a download or an opened file
        std::function<void()> between;  // what the user clicks before saving
        Expected expected;
    } rows[] = {
        {"interval set to 1 min after the download and an erase",
         [this] { Download(0xB5, 5, Utc(2024, 3, 7, 8, 5, 17)); },
         [this] {
             // The erase asks for confirmation, so the answer must be waiting. The download at
             // 09:05:17 local time with 600 s has its newest record at 09:00, and the five stamps
             // must still run from 08:20 to 09:00 in steps of ten minutes.
             messages.confirmAnswers.push_back(true);
             QTest::mouseClick(form->EraseButon, Qt::LeftButton);
             form->N1min1->trigger();
         },
         {Utc(2024, 3, 7, 8, 0), 600, 5}},
        {"readout on a silent link after the download",
         [this] { Download(0xB5, 4, Utc(2024, 3, 7, 8, 5)); },
         [this] {
             // With the link closed the readout gets no answer; the failed attempt must leave the
             // downloaded data as they were.
             program.link.CloseLink();
             QTest::mouseClick(form->PmptBtn, Qt::LeftButton);
         },
         {Utc(2024, 3, 7, 8, 0), 600, 4}},
        {"Info and readout on a one-channel logger with another interval",
         [this] { Download(0xB5, 4, Utc(2024, 3, 7, 8, 5)); },
         [this] {
             sim::LoggerConfig one;
             one.channels = 1;
             // 60 s instead of 600 s. If it reached the stored data, the four stamps would lie a
             // minute apart instead of running from 08:30 to 09:00, and one channel would turn the
             // eight readings into eight records.
             one.intervalCode = 0xB2;
             SwapLogger(one);
             QTest::mouseClick(form->PmptBtn, Qt::LeftButton);
             QTest::mouseClick(form->PmptBtn, Qt::LeftButton);
         },
         {Utc(2024, 3, 7, 8, 0), 600, 4}},
        {"Info after an open",
         [this] { OpenFile(QStringLiteral("odb"), "2 2024 3 7 9 5 600 \r\nA&A&A&A&\r\n"); },
         [this] {
             // The opened header says 09:05 and 600 s, so its newest record is at 09:00. Its eight
             // data bytes are four readings, two bytes each, hence two records. Asking a 60 s
             // logger for its status must not change this.
             sim::LoggerConfig minute;
             minute.intervalCode = 0xB2;
             SwapLogger(minute);
             QTest::mouseClick(form->InfoButon, Qt::LeftButton);
         },
         {Utc(2024, 3, 7, 8, 0), 600, 2}},
        {"channels set on a type-2 logger after an open",
         [this] { OpenFile(QStringLiteral("odb"), "2 2024 3 7 9 5 600 \r\nA&A&A&A&\r\n"); },
         [this] {
             // With one channel the file's four readings would count as four records; they must
             // stay two, as the header says.
             form->N11->trigger();
             form->N21->trigger();
         },
         {Utc(2024, 3, 7, 8, 0), 600, 2}},
        {"header in the spring gap: read with the offset before the change",
         [this] {
             // 02:30 does not exist on this day. Taken with +01:00 it is 01:30 UTC, which the
             // outputs show as 03:30; the three stamps are 03:10, 03:20 and 03:30.
             OpenFile(QStringLiteral("gap.odb"), "2 2026 3 29 2 30 600 \r\nA&A&A&A&A&A&\r\n");
         },
         {},
         {Utc(2026, 3, 29, 1, 30), 600, 3}},
        {"header in the repeated autumn hour: the first pass",
         [this] {
             // 02:30 comes twice on this day, at 00:30 and at 01:30 UTC. The header has no offset
             // and this file name gives none, so the earlier one is expected. The two rows after
             // this reopen archive copies, whose names do carry the offset.
             OpenFile(QStringLiteral("twice.odb"), "2 2026 10 25 2 30 600 \r\nA&A&A&A&\r\n");
         },
         {},
         {Utc(2026, 10, 25, 0, 30), 600, 2}},
        {"archive copy of the repeated hour's first pass reopened",
         [this] { Download(0xB5, 3, Utc(2026, 10, 25, 0, 30)); },
         [this] { Open(ArchiveCopy()); },
         {Utc(2026, 10, 25, 0, 30), 600, 3}},
        {"archive copy of the repeated hour's second pass reopened",
         [this] { Download(0xB5, 3, Utc(2026, 10, 25, 1, 30)); },
         [this] { Open(ArchiveCopy()); },
         {Utc(2026, 10, 25, 1, 30), 600, 3}},
        {"10 s archive copy reopened to the second",
         [this] { Download(0xB0, 4, Utc(2024, 3, 7, 8, 5, 17)); },
         [this] { Open(ArchiveCopy()); },
         {Utc(2024, 3, 7, 8, 5, 10), 10, 4}},
        {"30 s archive copy reopened to the second",
         [this] { Download(0xB1, 4, Utc(2024, 3, 7, 8, 5, 47)); },
         [this] { Open(ArchiveCopy()); },
         {Utc(2024, 3, 7, 8, 5, 30), 30, 4}},
        {"60 s download",
         [this] { Download(0xB2, 3, Utc(2024, 3, 7, 8, 5, 17)); },
         {},
         {Utc(2024, 3, 7, 8, 5), 60, 3}},
        {"3600 s download",
         [this] { Download(0xB7, 3, Utc(2024, 3, 7, 8, 5, 17)); },
         {},
         {Utc(2024, 3, 7, 8, 0), 3600, 3}},
        {"download just before the spring change reaches back over none",
         [this] { Download(0xB5, 3, Utc(2026, 3, 29, 0, 55)); },
         {},
         {Utc(2026, 3, 29, 0, 50), 600, 3}},
        {"download just after the spring change reaches back across it",
         [this] { Download(0xB7, 3, Utc(2026, 3, 29, 1, 10)); },
         {},
         {Utc(2026, 3, 29, 1, 0), 3600, 3}},
        {"download just before the autumn change",
         [this] { Download(0xB7, 3, Utc(2026, 10, 24, 23, 40)); },
         {},
         {Utc(2026, 10, 24, 23, 0), 3600, 3}},
        {"download just after the autumn change reaches back across it",
         [this] { Download(0xB7, 4, Utc(2026, 10, 25, 2, 10)); },
         {},
         {Utc(2026, 10, 25, 2, 0), 3600, 4}},
        // The oldest three of four records came: the newest an interval before 09:00.
        {"download cut short, archived and reopened",
         [this] { Download(0xB5, 4, Utc(2024, 3, 7, 8, 5), 6); },
         [this] { Open(ArchiveCopy()); },
         {Utc(2024, 3, 7, 7, 50), 600, 3}},
    };
    // Set before the loop because the rows' lambdas, the program's output and LocalStamps all
    // depend on the local zone while they run.
    const test::ScopedTimeZone prague(kZone);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Leaves the archive with this row's copy alone, as ArchiveCopy requires. Dropping the
        // window makes a row that opens a file start with a fresh one, since Open keeps a window
        // it finds.
        QDir(program.archive.Folder).removeRecursively();
        form.reset();
        row.made();
        if (row.between) row.between();
        // The clicks in between may rightly report something, such as a silent link. Only messages
        // from the saving that follows count for the check at the end of the row.
        messages.infos.clear();

        const Expected& e = row.expected;
        const DownloadStore& store = program.store;
        EXPECT_EQ(store.DataChannelCount, e.channels);
        EXPECT_EQ(store.IntervalSeconds, e.interval);
        EXPECT_EQ(RecordCount(store), e.records);
        // "Ulož" once; the further formats through the same routines it calls.
        EXPECT_EQ(TableStamps(Save(QStringLiteral("data.dbf"))), LocalStamps(e));
        test::RecordingView view;
        const QString csv = PathOf(QStringLiteral("data.csv"));
        ASSERT_TRUE(ExportCsv(csv, store, program.conversion, messages, view));
        EXPECT_EQ(CsvStamps(csv), LocalStamps(e));
        // Compared as instants, not as text, so a plot that mixed up the two passes of the autumn
        // hour would fail here.
        EXPECT_EQ(BuildPlotSeries(store, nullptr).times, Instants(e));
        const QString odbPath = PathOf(QStringLiteral("data.odb"));
        ASSERT_TRUE(ExportOdb(odbPath, store, messages, view));
        const QByteArray odb = test::FileBytes(odbPath);
        EXPECT_TRUE(odb.startsWith(QByteArray::number(e.channels) + ' '))
            << odb.left(24).toStdString();
        // The leading space matters: without it 600 would also be found in a header that says
        // 3600. Stamps are not read back from this file, because its header holds local time to
        // the minute, with neither seconds nor offset.
        EXPECT_TRUE(odb.contains(' ' + QByteArray::number(e.interval) + " \r\n"))
            << odb.left(24).toStdString();
        EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
    }
}

// The name of an archive copy says what its header cannot: seconds, offset, completeness.
TEST_F(DownloadValueTest, ArchiveNamesCarryTheInstantAndCompleteness) {
    // The name without an offset is read in the local zone, so 09:05:10 is 08:05:10 UTC only while
    // this zone is in force. The others carry their own: 23:59:30 at -03:30 is 03:29:30 UTC on the
    // next day, here in the next year.
    const test::ScopedTimeZone prague(kZone);
    const struct {
        const char* name;
        QDateTime reference;
        bool complete;
    } cases[] = {
        {"20261025-023000+0200-001.odb", Utc(2026, 10, 25, 0, 30), true},
        {"20261025-023000+0100-002.odb", Utc(2026, 10, 25, 1, 30), true},
        {"20240307-090510+0100-001-neuplne.odb", Utc(2024, 3, 7, 8, 5, 10), false},
        {"20240307-090510-001.odb", Utc(2024, 3, 7, 8, 5, 10), true},  // before offsets
        {"20241231-235930-0330-1234.odb", Utc(2025, 1, 1, 3, 29, 30), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto name = ReadArchiveName(QString::fromLatin1(c.name));
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(name->reference.toUTC(), c.reference);
        EXPECT_EQ(name->complete, c.complete);
    }
    // Refused in turn: no stamp at all, a stamp without the serial number, and a month 13 with day
    // 32. A refusal is an empty result, not a guessed date.
    for (const char* unnamed : {"data.odb", "20240307-090510+0100.odb", "20241332-090510-001.odb"})
        EXPECT_FALSE(ReadArchiveName(QString::fromLatin1(unnamed)).has_value()) << unnamed;
}

// A renamed or hand-made file falls back to its header; a copy cut short says so.
TEST_F(DownloadValueTest, ReopenedCopiesNameTheirSourceAndCompleteness) {
    const test::ScopedTimeZone prague(kZone);
    // The same bytes for every case, so a difference in the window's text can come only from the
    // file name.
    const QByteArray bytes = "2 2024 3 7 9 0 600 \r\nA&A&A&A&\r\n";
    const struct {
        const char* file;
        QDateTime newest;
        const char* completeness;
    } cases[] = {
        {"20240307-090000+0100-001.odb", Utc(2024, 3, 7, 8, 0), "2 odměrů"},
        {"20240307-090000+0100-001-neuplne.odb", Utc(2024, 3, 7, 8, 0),
         "2 odměrů, neúplná data (přenos byl přerušen)"},
        // The name disagrees with the header: the header holds.
        {"20240307-100000+0100-001.odb", Utc(2024, 3, 7, 8, 0), "2 odměrů"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The first case starts the window and the others open over it, so each text must fully
        // replace the one before.
        OpenFile(QString::fromLatin1(c.file), bytes);
        // In the last case the name says 10:00 and the header 09:00; 08:00 UTC shows that the
        // header won.
        EXPECT_EQ(program.store.RefInstant.toUTC(), c.newest);
        EXPECT_EQ(form->LoadedData->text(),
                  QStringLiteral("Data ze souboru %1\nnejnovější odměr 7.3.2024 9:00:00 CET\n%2")
                      .arg(QString::fromLatin1(c.file), QString::fromUtf8(c.completeness)));
    }
}

// The two oldest of four records came: the newest of them is two intervals before 9:00.
TEST_F(DownloadValueTest, TheWindowNamesTheLoggerAndAnIncompleteDownload) {
    const test::ScopedTimeZone prague(kZone);
    // Five readings are two whole records and a single reading, which is not counted. The full
    // download would end at 09:00, so the second of four records is at 08:40, while the archive
    // name keeps the 09:00 reference.
    Download(0xB5, 4, Utc(2024, 3, 7, 8, 5), 5);
    EXPECT_EQ(form->LoadedData->text(),
              QStringLiteral("Data z VKM typ 2 na %1\nnejnovější odměr 7.3.2024 8:40:00 CET\n"
                             "neúplná data: 2 z 4 odměrů\nv archivu: "
                             "20240307-090000+0100-001-neuplne.odb")
                  .arg(QString::fromStdString(logger->PortPath())));
}

// Nothing came: no newest record, no count the logger never gave, no type of a logger
// that did not answer (the one before it had type 2).
TEST_F(DownloadValueTest, TheWindowSaysWhatADownloadThatBroughtNothingIs) {
    const test::ScopedTimeZone prague(kZone);
    sim::LoggerConfig silent;
    silent.faults.silent = true;
    const struct {
        const char* name;
        sim::LoggerConfig config;
        // The port is filled in only at the check, since Start creates the logger and with it the
        // port's name.
        QString text;  // after "Data z VKM"
    } cases[] = {
        {"empty logger", {}, QStringLiteral("typ 2 na %1\nžádné odměry")},
        {"silent logger", silent, QStringLiteral("na %1\nžádné odměry")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the program with four records from a type 2 logger first, so that anything left
        // over from them would show in the text of the empty download.
        Download(0xB5, 4, Utc(2024, 3, 7, 8, 5));
        form.reset();
        Start(c.config, true);
        QTest::mouseClick(form->PrenosButon, Qt::LeftButton);
        EXPECT_EQ(
            form->LoadedData->text(),
            QStringLiteral("Data z VKM ") + c.text.arg(QString::fromStdString(logger->PortPath())));
    }
}

// Works on a store filled by hand, without window or logger. No expected count is set, so the text
// gives just the 5 records that 10 readings on two channels make, not "5 z" some total. RefInstant
// is unset too, and there is no line for the newest record.
TEST(LoadedDataText, AStoppedFullMemoryReadNamesNoCountTheLoggerDidNotGive) {
    DownloadStore store;
    store.Source = DownloadSource::Logger;
    store.SourcePath = QStringLiteral("ttyUSB0");
    store.LoggerType = 2;
    store.DataChannelCount = 2;
    store.IntervalSeconds = 600;
    store.ReadingCount = 10;
    EXPECT_EQ(LoadedDataText(store),
              QStringLiteral("Data z VKM typ 2 na ttyUSB0\n"
                             "5 odměrů, neúplná data (přenos byl přerušen)"));
}

// The interval answer is a code the program does not know: the readings are kept and
// archived, but nothing stamps them, and the window says why.
TEST_F(DownloadValueTest, UnknownIntervalKeepsTheReadingsButStampsNothing) {
    // No interval in the program belongs to this code. It is stored as 0 seconds, which means that
    // no time can be given to a record, and the eight readings are still kept.
    Download(0xB8, 4, Utc(2024, 3, 7, 8, 5));
    const QString unknown = QStringLiteral(
        "VKM udal interval měření, který program nezná, záznamům nelze přiřadit čas");
    EXPECT_EQ(program.store.IntervalSeconds, 0);
    EXPECT_EQ(program.store.ReadingCount, 8);
    EXPECT_TRUE(form->LoadedData->text().contains(QStringLiteral("4 odměrů\n") + unknown))
        << form->LoadedData->text().toStdString();
    EXPECT_FALSE(ArchiveCopy().isEmpty());

    // Drops what the download itself reported, so the list below holds exactly the two refusals in
    // the order of the clicks: table, then plot.
    messages.infos.clear();
    ClickSite(0);
    messages.saveAnswers.push_back(PathOf(QStringLiteral("data.dbf")));
    QTest::mouseClick(form->UloBtn, Qt::LeftButton);
    form->Graf1->trigger();
    EXPECT_EQ(messages.infos,
              (QStringList{QStringLiteral("Data nelze uložit do DBF: %1.").arg(unknown),
                           QStringLiteral("Graf nelze zobrazit: %1.").arg(unknown)}));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("data.dbf"))));
}

TEST_F(DownloadValueTest, EverythingTheProgramSavesItCanOpen) {
    // The logger answers its status, then falls silent: no readings, a header-only file.
    sim::LoggerConfig status;
    status.faults.silentAfterBytes = 5;
    // A local time with no zone fixed: the header is written in local time as well, so 09:05 comes
    // back as 9 0 on the 600 s grid.
    now = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    Start(status);
    QTest::mouseClick(form->PrenosButon, Qt::LeftButton);
    messages.saveAnswers.push_back(PathOf(QStringLiteral("empty.odb")));
    QTest::mouseClick(form->UloBtn, Qt::LeftButton);
    EXPECT_EQ(test::FileBytes(PathOf(QStringLiteral("empty.odb"))), "2 2024 3 7 9 0 600 \r\n");
    messages.infos.clear();
    // A header with no data must open without complaint and count as a file with zero readings.
    Open(PathOf(QStringLiteral("empty.odb")));
    EXPECT_TRUE(messages.infos.isEmpty()) << messages.infos.join(" | ").toStdString();
    EXPECT_EQ(program.store.Source, DownloadSource::File);
    EXPECT_EQ(program.store.ReadingCount, 0);

    // A logger that never answers gives no channel count: nothing is saved.
    sim::LoggerConfig silent;
    silent.faults.silent = true;
    // The store has just held the two channels of the opened file. A download without any answer
    // must not inherit them, otherwise a file with a made-up header would be saved.
    Start(silent);
    QTest::mouseClick(form->PrenosButon, Qt::LeftButton);
    messages.infos.clear();
    messages.saveAnswers.push_back(PathOf(QStringLiteral("none.odb")));
    QTest::mouseClick(form->UloBtn, Qt::LeftButton);
    EXPECT_EQ(messages.infos,
              QStringList{QStringLiteral("Data nelze uložit: VKM neudal počet kanálů.")});
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("none.odb"))));
}

}  // namespace
}  // namespace vkm
