// vkm-cli as a script runs it: the program against the simulated logger, its files, its
// standard output and error and its exit code.
#include <sys/types.h>

#include <QDir>
#include <QProcess>
#include <csignal>

#include "data/ArchiveJournal.h"
#include "data/DataFixture.h"
#include "data/DownloadArchive.h"
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "history/Downloads.h"
#include "sim/LoggerConfig.h"
#include "support/FileReaders.h"
#include "support/ScopedTimeZone.h"

namespace vkm {
namespace {

// What one finished run of the program left behind. Cli fills all three fields, and the texts are
// decoded from UTF-8, so tests that compare binary output use rawOut instead of out.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Ten readings make five records with the two channels the info test reports. Both 0 and 4095
// (2^12 - 1) are among them, and the values are out of order, so a lost, swapped or clamped
// reading shows up when the vectors are compared.
const std::vector<std::uint16_t> kTenReadings = {801, 0, 4095, 1, 2048, 7, 100, 200, 300, 4000};

class CliTest : public test::DataFixture {
  protected:
    // vkm-cli started with its per-user folders (and so the archive) inside the test's folder.
    void Start(QProcess& cli, const QStringList& arguments) {
        // The child inherits the system environment, and the inserts below replace what it had
        // under the same names. Without them a run would use the real per-user archive and
        // register, and the local times the tests expect would depend on the machine's own zone.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), PathOf(QStringLiteral("home")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Prague"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), PathOf(QStringLiteral("config")));
        cli.setProcessEnvironment(environment);
        // QProcess starts the program directly, without a shell, so an argument with spaces or
        // Czech letters arrives as one piece. The macro has to be a string literal, since
        // QStringLiteral is built at compile time.
        cli.start(QStringLiteral(VKM_CLI_COMMAND), arguments);
    }

    // Runs the program to its end and collects what it left. The limit is 120 s because QProcess's
    // default of 30 s may be short for a run that waits on a silent port. Running over it is
    // recorded as a failure without ending the test, and QProcess kills a child that still runs
    // when it is destroyed.
    Outcome Cli(const QStringList& arguments) {
        QProcess cli;
        Start(cli, arguments);
        EXPECT_TRUE(cli.waitForFinished(120'000));
        // The bytes are kept before decoding because fromUtf8 would replace those of a DBF or ODB
        // file that are not valid UTF-8. The next call of Cli overwrites them, so a test must look
        // at rawOut before it runs the program again.
        rawOut = cli.readAllStandardOutput();
        return {cli.exitCode(), QString::fromUtf8(rawOut),
                QString::fromUtf8(cli.readAllStandardError())};
    }

    // An ODB file of two channels, two records: 800, 400, 0, 40.
    QString SavedOdb() {
        // The header's minute is 5, which is not a multiple of the 600 s interval. Tests that
        // export this file therefore also see the time rounded down to minute 0. The eight data
        // bytes are two for each of the four readings.
        const QString odb = PathOf(QStringLiteral("saved.odb"));
        QFile file(odb);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "2 2024 3 1 0 5 600 \r\n"
            "\x40\x26\x30\x23  H \r\n");
        // Leaving the function destroys the QFile, which flushes and closes it, so the program
        // started next finds the file complete.
        return odb;
    }

    // Puts a new simulated logger in place of the previous one and returns the path of its port.
    // The fixture holds one logger at a time, so a path from an earlier call must not be used
    // after a later one, and the logger must outlive the run that talks to it.
    QString Port(sim::LoggerConfig config) {
        logger = std::make_unique<sim::SimulatedLogger>(std::move(config));
        return QString::fromStdString(logger->PortPath());
    }

    // Full paths of the archived ODB files, sorted by name. The folder lies under the
    // XDG_DATA_HOME that Start sets. As long as nothing has been archived it may not exist, and
    // the list is then empty, which the tests of refused downloads rely on.
    QStringList ArchiveCopies() const {
        const QDir archive(PathOf(QStringLiteral("home/vkm/archiv")));
        QStringList paths;
        for (const QString& name :
             archive.entryList({QStringLiteral("*.odb")}, QDir::Files, QDir::Name))
            paths << archive.filePath(name);
        return paths;
    }

    // `export` of `odb` with the site ZDAR of a register written here; the output follows.
    QStringList ExportAsZdar(const QString& odb) {
        // The register has to be on disk before the arguments are used, so it is written here. The
        // returned list ends with "-o", so the caller must append the output name first and
        // further options after it.
        WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "3", "40"}});
        return {QStringLiteral("export"),     odb,
                QStringLiteral("--site"),     QStringLiteral("ZDAR"),
                QStringLiteral("--register"), PathOf(QStringLiteral("VKM.DBF")),
                QStringLiteral("-o")};
    }

    // The table and its CSV are refused with `reason`, and nothing is written.
    void ExpectTablesRefused(const QStringList& exportArguments, const QString& reason) {
        // The extension made from the format name chooses the format, so "DBF" writes to out.dbf,
        // while the message carries the upper-case name. Both runs must leave no file, not even an
        // empty one.
        for (const QString& format : {QStringLiteral("DBF"), QStringLiteral("CSV")}) {
            SCOPED_TRACE(format.toStdString());
            const QString out = PathOf(QStringLiteral("out.") + format.toLower());
            const Outcome refused = Cli(exportArguments + QStringList{out});
            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_EQ(refused.err,
                      QStringLiteral("Data nelze uložit do %1: %2.\n").arg(format, reason));
            EXPECT_FALSE(QFile::exists(out));
        }
    }

    QByteArray rawOut;  // the last run's standard output, byte for byte

    // Parses a saved file back into plain numbers, so that tests compare values and not file text.
    // A parse fault is recorded as a failure, but the function still returns whatever was read.
    static std::vector<int> Readings(const QString& odbPath) {
        const OdbParse parse = ParseOdb(test::FileBytes(odbPath));
        EXPECT_EQ(parse.fault, QString());
        return {parse.contents.readings.begin(), parse.contents.readings.end()};
    }
};

TEST_F(CliTest, InfoPrintsTheFourStatusLines) {
    sim::LoggerConfig config;
    // Just the readings are set; the channel count, interval and battery voltage printed below
    // come from the defaults of LoggerConfig. Ten readings over two channels give the 5 records.
    config.readings = kTenReadings;
    const Outcome outcome = Cli({QStringLiteral("info"), QStringLiteral("--port"), Port(config)});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, QStringLiteral(" Počet kanálů     : 2\n"
                                          " Počet odměrů     : 5\n"
                                          " Interval měření  : 10 min\n"
                                          " Napětí baterie   : 3.60 V\n"));
    EXPECT_EQ(outcome.err, QString());
}

TEST_F(CliTest, InfoWithoutALoggerFailsWithTheReason) {
    sim::LoggerConfig silent;
    silent.faults.silent = true;
    const QString missing = PathOf(QStringLiteral("no-such-port"));
    // The port path is needed both as an argument and inside the expected message, so it is taken
    // once before the table. Another call of Port would start a second logger and make this path
    // stale.
    const QString silentPort = Port(silent);
    const struct {
        const char* name;
        QString port;
        QString firstLine;
    } cases[] = {
        {"silent logger", silentPort,
         QStringLiteral("Není spojení s VKM\nPort %1: vypršel čas čekání na data (")
             .arg(silentPort)},
        {"no port", missing,
         QStringLiteral("Není spojení s VKM\nPort %1: port neexistuje (").arg(missing)},
    };
    // The match stops at the opening bracket, because the text after it is the system's or
    // library's own detail. Standard output must stay empty, so a script that reads it never takes
    // a failure for a status.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Cli({QStringLiteral("info"), QStringLiteral("--port"), c.port});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.startsWith(c.firstLine)) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QString());
    }
}

// A logger that answers '@' and then falls silent, cuts every answer short or gives an
// interval code the program does not know has not told its state: the lines shown are no
// result, and standard error names each answer that was not whole.
TEST_F(CliTest, InfoFailsUnlessEveryAnswerCameWholeAndSaysWhichDidNot) {
    // The three messages are joined in the order in which the program asks, so an expected text is
    // a plain sum of those that fail.
    const QString count = QStringLiteral("Neúplná odpověď VKM na počet odměrů\n");
    const QString interval = QStringLiteral("Neúplná odpověď VKM na interval měření\n");
    const QString battery = QStringLiteral("Neúplná odpověď VKM na napětí baterie\n");
    // With silence after one byte the channel count still arrives and the three later answers are
    // missing. With answers cut to one byte the channel count and the interval still fit, so just
    // the record count and the battery complain. With the unknown code every answer is whole, but
    // the interval means nothing to the program.
    const struct {
        const char* name;
        std::optional<std::size_t> silentAfterBytes, cutAnswersAfter;
        std::uint8_t intervalCode;
        QString errStart;
    } cases[] = {
        {"silent after the channel count", 1, std::nullopt, 0xB5, count + interval + battery},
        {"answers cut after one byte", std::nullopt, 1, 0xB5, count + battery},
        {"unknown interval code", std::nullopt, std::nullopt, 0xB8,
         QStringLiteral("VKM udal interval měření, který program nezná\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh configuration for each case keeps the faults of one from leaking into the next.
        // An empty optional leaves that fault switched off.
        sim::LoggerConfig config;
        config.readings = kTenReadings;
        config.faults.silentAfterBytes = c.silentAfterBytes;
        config.faults.cutAnswersAfter = c.cutAnswersAfter;
        config.intervalCode = c.intervalCode;
        const Outcome outcome =
            Cli({QStringLiteral("info"), QStringLiteral("--port"), Port(config)});
        EXPECT_EQ(outcome.exitCode, 1);
        // The channel count came whole in all three cases, so its line is printed even though the
        // run ends with 1. A script therefore has to look at the exit code, not at whether
        // something was printed.
        EXPECT_TRUE(outcome.out.startsWith(QStringLiteral(" Počet kanálů     : 2\n")));
        EXPECT_TRUE(outcome.err.startsWith(c.errStart)) << outcome.err.toStdString();
    }
}

TEST_F(CliTest, DownloadWritesTheFileAndItsArchiveCopy) {
    sim::LoggerConfig config;
    config.readings = kTenReadings;
    const QString path = PathOf(QStringLiteral("data.odb"));
    const Outcome outcome = Cli({QStringLiteral("download"), QStringLiteral("--port"), Port(config),
                                 QStringLiteral("-o"), path});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err, QString());  // no terminal: no progress bar
    EXPECT_EQ(Readings(path), std::vector<int>(kTenReadings.begin(), kTenReadings.end()));
    const QStringList copies = ArchiveCopies();
    // This has to be an ASSERT, because copies[0] below would be out of range if nothing had been
    // archived.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(test::FileBytes(copies[0]), test::FileBytes(path));
}

TEST_F(CliTest, ALoggerThatStopsLeavesThePartialFileAndFails) {
    // The same seven readings mean different things. A logger that announces ten and sends seven
    // has broken off, so the run fails. With --full the program reads until silence, so seven is
    // the complete result and the exit code is 0.
    const struct {
        const char* name;
        bool full;
        int exitCode;
        QString err;
    } cases[] = {
        {"stored count, 7 of 10 sent", false, 1, QStringLiteral("Chyba v přenosu\n")},
        {"full memory until silence", true, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LoggerConfig config;
        config.readings = kTenReadings;
        if (c.full)
            config.fullMemoryReadings = 7;
        else
            config.faults.sendOnlyReadings = 7;
        // Seven readings over two channels are three whole records and one reading more. The file
        // must keep that odd reading instead of cutting it off at a record boundary.
        const QString path = PathOf(QStringLiteral("part.odb"));
        QStringList arguments = {QStringLiteral("download"), QStringLiteral("--port"), Port(config),
                                 QStringLiteral("-o"), path};
        if (c.full) arguments << QStringLiteral("--full");

        const Outcome outcome = Cli(arguments);

        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // An empty expected text matches anything, so the --full case makes no demand on standard
        // error here.
        EXPECT_TRUE(outcome.err.startsWith(c.err)) << outcome.err.toStdString();
        EXPECT_EQ(Readings(path), std::vector<int>(kTenReadings.begin(), kTenReadings.begin() + 7));
        // The archive is not emptied between the cases, so there may be two copies by the second
        // one. Both cases keep the same seven readings, so the last copy by name is right for
        // either.
        EXPECT_EQ(Readings(ArchiveCopies().last()), Readings(path));
    }
}

// A script tells an empty logger (exit 3) from a missing one (exit 1).
TEST_F(CliTest, DownloadOfAnEmptyOrSilentLoggerWritesNothing) {
    sim::LoggerConfig silent;
    silent.faults.silent = true;
    // The empty logger is a configuration left at its defaults: it answers but has no readings.
    // The silent one differs by a single fault, so the exit codes 3 and 1 come from whether there
    // was an answer.
    const struct {
        const char* name;
        sim::LoggerConfig config;
        int exitCode;
        QString err;
    } cases[] = {
        {"empty", {}, 3, QStringLiteral("Vkm neobsahuje data ke stažení\n")},
        {"silent", silent, 1, QStringLiteral("Není spojení s VKM\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            Cli({QStringLiteral("download"), QStringLiteral("--port"), Port(c.config),
                 QStringLiteral("-o"), PathOf(QStringLiteral("none.odb"))});
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_TRUE(outcome.err.startsWith(c.err)) << outcome.err.toStdString();
        EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("none.odb"))));
        // Neither case may archive anything, so the check holds across the loop without clearing
        // the folder.
        EXPECT_TRUE(ArchiveCopies().isEmpty());
    }
}

// The output's extension or --format chooses what is written; "-" is standard output.
TEST_F(CliTest, ExportWritesTheFormatTheOutputNames) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "3", "40"}});
    const QString odb = SavedOdb();
    // The readings again, the header's minute rounded down to the interval as on opening.
    const QByteArray odbBytes(
        "2 2024 3 1 0 0 600 \r\n"
        "\x40\x26\x30\x23  H \r\n");
    // The literal is split after the byte order mark because a hex escape takes in every hex digit
    // that follows: "\xBFDatum" would swallow the D and the a.
    const QByteArray csvStart(
        "\xEF\xBB\xBF"
        "Datum;Cas;Data1;Data2\r\n");
    // The upper-case "a.CSV" shows that letter case in the extension does not matter, and "a.txt"
    // that --format wins over an extension that would otherwise be refused. "-" has no extension,
    // so it gets CSV unless --format says otherwise.
    const struct {
        QString output;
        QStringList more;
        QByteArray starts;  // of the file, or of standard output for "-"
    } cases[] = {
        {PathOf(QStringLiteral("a.CSV")), {}, csvStart},
        {PathOf(QStringLiteral("a.odb")), {}, odbBytes},
        {PathOf(QStringLiteral("a.txt")),
         {QStringLiteral("--format"), QStringLiteral("csv")},
         csvStart},
        {PathOf(QStringLiteral("a.dbf")), {}, QByteArray(1, '\x03')},
        {QStringLiteral("-"), {}, csvStart},
        {QStringLiteral("-"), {QStringLiteral("--format"), QStringLiteral("odb")}, odbBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.output + ' ' + c.more.join(' ')).toStdString());
        const Outcome outcome =
            Cli(QStringList{QStringLiteral("export"), odb, QStringLiteral("--site"),
                            QStringLiteral("ZDAR"), QStringLiteral("--register"),
                            PathOf(QStringLiteral("VKM.DBF")), QStringLiteral("-o"), c.output} +
                c.more);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        // Standard output is compared from rawOut, since decoding could hide a changed byte. For a
        // DBF just the first byte is checked; its contents are covered by the test that reads the
        // table back.
        const QByteArray written =
            c.output == QStringLiteral("-") ? rawOut : test::FileBytes(c.output);
        EXPECT_TRUE(written.startsWith(c.starts)) << written.left(40).toStdString();
    }
}

// Ctrl-C during a long download keeps what came, in the file and in its archive copy.
TEST_F(CliTest, InterruptedDownloadKeepsWhatCame) {
    sim::LoggerConfig config;
    // One value throughout lets the kept readings be checked whatever their number turns out to
    // be. At two bytes every 20 ms, 2000 readings take about 40 s to send, so the signal below
    // arrives long before the end.
    config.readings.assign(2000, 0x123);
    config.faults.chunkSize = 2;  // one reading at a time, slowly
    config.faults.chunkGap = sim::Milliseconds(20);
    const QString path = PathOf(QStringLiteral("part.odb"));
    QProcess cli;
    Start(cli, {QStringLiteral("download"), QStringLiteral("--port"), Port(config),
                QStringLiteral("-o"), path});
    // Once readings are on their way, as the user presses Ctrl-C.
    ASSERT_TRUE(logger->WaitForSent(200, sim::Milliseconds(60'000)));
    // The wait above proves that the program is running, so processId() is a real process. That
    // matters because it returns 0 when there is none, and kill with 0 would signal the test's own
    // process group.
    ASSERT_EQ(kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    ASSERT_TRUE(cli.waitForFinished(120'000));

    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                    .contains(QStringLiteral("Stahování přerušeno: zapsáno ")));
    // Where the signal lands is a matter of timing, so the number kept is bounded on both sides,
    // more than none and fewer than 2000, and then used as the expected length.
    const std::vector<int> kept = Readings(path);
    EXPECT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 2000u);
    EXPECT_EQ(kept, std::vector<int>(kept.size(), 0x123));
    const QStringList copies = ArchiveCopies();
    ASSERT_EQ(copies.size(), 1);
    // The archive marks an incomplete download in the file name itself, so it can be told from a
    // whole one without opening it.
    EXPECT_TRUE(copies[0].endsWith(QStringLiteral("-neuplne.odb"))) << copies[0].toStdString();
    EXPECT_EQ(Readings(copies[0]), kept);
    // The journal beside it keeps how many readings the download asked for.
    const QFileInfo copy(copies[0]);
    EXPECT_EQ(JournalExpectedCount(copy.absolutePath(), copy.fileName()), 2000);
}

// Ctrl-C while the program waits for a logger that does not answer, or before any reading
// came: it stops at once, asks the logger nothing more and says so.
TEST_F(CliTest, StopWhileWaitingForASilentLoggerEndsTheDownload) {
    sim::LoggerConfig silent;
    silent.faults.silent = true;
    const QString path = PathOf(QStringLiteral("none.odb"));
    QProcess cli;
    Start(cli, {QStringLiteral("download"), QStringLiteral("--port"), Port(silent),
                QStringLiteral("-o"), path});
    // Waiting for the first byte puts the signal at the moment when the program has asked and is
    // waiting for an answer. Sent earlier, it could hit the program before it had opened the port.
    ASSERT_TRUE(logger->WaitForReceived(1, sim::Milliseconds(60'000)));  // '@', unanswered
    ASSERT_EQ(kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    ASSERT_TRUE(cli.waitForFinished(120'000));

    EXPECT_EQ(cli.exitCode(), 1);
    // The whole text is compared, not just its start, so the "no connection" message that a silent
    // logger otherwise causes must not appear beside this one.
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()),
              QStringLiteral("Stahování přerušeno: nepřišlo žádné měření.\n"));
    EXPECT_EQ(logger->Received(), sim::Bytes{'@'});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ArchiveCopies().isEmpty());
}

// A logger whose interval answer the program does not know: the readings are kept (file,
// archive copy), but nothing stamps them.
TEST_F(CliTest, UnknownIntervalKeepsTheReadingsAndStampsNothing) {
    sim::LoggerConfig config;
    config.readings = kTenReadings;
    config.intervalCode = 0xB8;
    const QString odb = PathOf(QStringLiteral("data.odb"));
    const Outcome download = Cli({QStringLiteral("download"), QStringLiteral("--port"),
                                  Port(config), QStringLiteral("-o"), odb});
    // Download and export must give the same reason in the same words. The export learns it from
    // the ODB file alone, so the file has to keep the fact that the interval was unknown.
    const QString unknown = QStringLiteral(
        "VKM udal interval měření, který program nezná, záznamům nelze přiřadit čas");
    // The exit code is 1 although the file and its copy were written, so here a failure does not
    // mean that there is nothing to keep.
    EXPECT_EQ(download.exitCode, 1);
    EXPECT_TRUE(download.err.endsWith(unknown + u'\n')) << download.err.toStdString();
    EXPECT_EQ(Readings(odb), std::vector<int>(kTenReadings.begin(), kTenReadings.end()));
    ASSERT_EQ(ArchiveCopies().size(), 1);
    EXPECT_EQ(test::FileBytes(ArchiveCopies()[0]), test::FileBytes(odb));

    const QStringList exportOdb = ExportAsZdar(odb);
    ExpectTablesRefused(exportOdb, unknown);
    // Writing ODB again needs no times, so the same file that both tables refused is accepted in
    // its raw form.
    const Outcome raw = Cli(exportOdb + QStringList{PathOf(QStringLiteral("again.odb"))});
    EXPECT_EQ(raw.exitCode, 0) << raw.err.toStdString();
}

// Channels 9-16 have no constants: the tables of converted values and the history refuse
// them with the reason; the raw ODB file keeps them.
TEST_F(CliTest, ExportOfMoreThanEightChannelsRefusesTablesAndKeepsTheRawFile) {
    const QString odb = PathOf(QStringLiteral("nine.odb"));
    QFile file(odb);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Nine channels at two bytes a reading make the 18 bytes of a single record. The header's
    // minute 0 already lies on the 600 s interval, so rounding changes nothing and the raw export
    // can be compared with the input byte for byte.
    file.write("9 2024 3 1 0 0 600 \r\n" + QByteArray(18, ' ') + "\r\n");
    file.close();
    const QStringList exportOdb = ExportAsZdar(odb);
    ExpectTablesRefused(exportOdb, QStringLiteral("počet kanálů 9 není 1 až 8"));
    const Outcome raw = Cli(exportOdb + QStringList{QStringLiteral("-"), QStringLiteral("--format"),
                                                    QStringLiteral("odb")});
    EXPECT_EQ(raw.exitCode, 0) << raw.err.toStdString();
    // This must come before the history run below, which overwrites rawOut.
    EXPECT_EQ(rawOut, test::FileBytes(odb));
    const Outcome history = Cli({QStringLiteral("history"), QStringLiteral("import"),
                                 QStringLiteral("--db"), PathOf(QStringLiteral("h.sqlite")), odb});
    EXPECT_EQ(history.exitCode, 1);
    EXPECT_EQ(history.err,
              QStringLiteral("%1: historie ukládá nejvýše 8 kanálů, data jich mají 9\n").arg(odb));
}

// A header time the clock skipped or showed twice is read one way; the command line says
// which, as the window does.
TEST_F(CliTest, ExportSaysHowAHeaderTimeAtAClockChangeWasRead) {
    WriteRegister({{"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "3", "40"}});
    // In Prague the clock jumps from 2:00 to 3:00 on 31 March 2024, so 2:30 does not exist; by the
    // time before the change it is 1:30 UTC, shown as 3:30. On 27 October 2:30 comes twice, and
    // the first, still in summer time, is 0:30 UTC.
    const struct {
        const char* header;
        QString note;
    } cases[] = {
        {"2 2024 3 31 2 30 600 ",
         "čas v hlavičce při změně času neexistuje: bráno podle času před změnou"},
        {"2 2024 10 27 2 30 600 ", "čas v hlavičce byl při změně času dvakrát: bráno první z nich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const QString odb = PathOf(QStringLiteral("change.odb"));
        QFile file(odb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(c.header) + "\r\n\x40\x26\x30\x23\r\n");
        file.close();
        const Outcome outcome =
            Cli({QStringLiteral("export"), odb, QStringLiteral("--site"), QStringLiteral("ZDAR"),
                 QStringLiteral("--register"), PathOf(QStringLiteral("VKM.DBF")),
                 QStringLiteral("-o"), QStringLiteral("-")});
        // The remark is not an error: the exit code stays 0, and the text goes to standard error
        // so that it does not mix with the CSV on standard output. Export names just the file,
        // while the import below gives its full path.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err, QStringLiteral("change.odb: %1\n").arg(c.note));
        const Outcome imported =
            Cli({QStringLiteral("history"), QStringLiteral("import"), QStringLiteral("--db"),
                 PathOf(QStringLiteral("h.sqlite")), odb});
        EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
        EXPECT_EQ(imported.err, QStringLiteral("%1: %2\n").arg(odb, c.note));
    }
}

TEST_F(CliTest, DownloadToStandardOutputWritesTheOdbFile) {
    sim::LoggerConfig config;
    config.readings = kTenReadings;
    const Outcome outcome = Cli({QStringLiteral("download"), QStringLiteral("--port"), Port(config),
                                 QStringLiteral("-o"), QStringLiteral("-")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // No output file exists to compare with, so the archive copy serves instead. Equal bytes also
    // mean that no message or progress text got into standard output.
    const QStringList copies = ArchiveCopies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(rawOut, test::FileBytes(copies[0]));
}

TEST_F(CliTest, ExportConvertsWithTheConstantsOfTheNamedSite) {
    // ZDAR stands second in the register and is asked for as "zdar", so taking the first row or
    // matching letter case exactly would fail. Its numbers give the base 245.50 - 12.5 = 233,
    // written once with a comma and once with a point.
    WriteRegister({{"BRNO", "Svratka", "200", "0", "50", "1", "20"},
                   {"ZDAR", "Žďár n. S.", "245,50", "12.5", "100", "3", "40"}});
    const QString odb = SavedOdb();
    const QString dbf = PathOf(QStringLiteral("saved.dbf"));

    const Outcome outcome = Cli({QStringLiteral("export"), odb, QStringLiteral("--site"),
                                 QStringLiteral("zdar"), QStringLiteral("--register"),
                                 PathOf(QStringLiteral("VKM.DBF")), QStringLiteral("-o"), dbf});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // 233 + raw / 100 and 3 + raw / 40; the newest record at 00:00, one 600 s earlier.
    const QJsonArray table = test::ReadWithDbfread(dbf);
    // The first record gives 233 + 800 / 100 = 241 and 3 + 400 / 40 = 13, the second 233 + 0 = 233
    // and 3 + 40 / 40 = 4. One interval before midnight is 23:50 of the leap day, which the table
    // holds as 23.5, hours before the point and minutes after it.
    EXPECT_EQ(table[1].toArray(), QJsonDocument::fromJson(R"([["2024-02-29", 23.5, 241.0, 13.0],
                                          ["2024-03-01", 0.0, 233.0, 4.0]])")
                                      .array());
}

TEST_F(CliTest, ExportFailuresSayWhatIsWrong) {
    // The third number of this site is 0. The conversion divides the raw value by it, so such a
    // site cannot be used even though it is found.
    WriteRegister({{"BRNO", "Svratka", "200", "0", "0", "1", "20"}});
    const QString good = PathOf(QStringLiteral("good.odb"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 2024 3 1 0 5 600 \r\n  \r\n");
    file.close();
    const QString registerPath = PathOf(QStringLiteral("VKM.DBF"));
    // Each case breaks one thing and leaves the rest usable, so the message can come from that
    // cause alone. The first passes the register itself as data: a file that exists and opens, but
    // has no ODB header.
    const struct {
        const char* name;
        QString odb;
        QString site;
        QString registerPath;
        QString err;
    } cases[] = {
        {"no ODB file", registerPath, "BRNO", registerPath,
         "Soubor VKM.DBF není soubor dat VKM (ODB): chybná hlavička.\n"},
        {"unknown site", good, "ZDAR", registerPath,
         QStringLiteral("Objekt ZDAR není v registru %1\n").arg(registerPath)},
        {"gain 0", good, "BRNO", registerPath,
         "Objekt BRNO nemá použitelné konstanty (p_koef, t_koef)\n"},
        {"no register", good, "BRNO", PathOf(QStringLiteral("none.dbf")),
         QStringLiteral("Nenalezen soubor %1\n").arg(PathOf(QStringLiteral("none.dbf")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dbf = PathOf(QStringLiteral("out.dbf"));
        const Outcome outcome =
            Cli({QStringLiteral("export"), c.odb, QStringLiteral("--site"), c.site,
                 QStringLiteral("--register"), c.registerPath, QStringLiteral("-o"), dbf});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_FALSE(QFile::exists(dbf));
    }
}

// The command line only reads the register: not a byte of it changes, not even its date.
TEST_F(CliTest, SitesListsTheRegisterAndLeavesItAsItWas) {
    // The sites stand in the register out of alphabetical order, so the expected list also shows
    // that the program keeps the order of the records.
    WriteRegister({{"ZDAR", "Žďár n. S.", "245", "12.5", "100", "0", "40"},
                   {"BRNO", "Svratka", "200", "0", "50", "1", "20"}});
    const QString registerPath = PathOf(QStringLiteral("VKM.DBF"));
    QByteArray bytes = test::FileBytes(registerPath);
    // Bytes 1 to 3 of a DBF header hold the date of the last update as year minus 1900, month and
    // day. With 1 January 1980 in place, a program that stamped today's date on the file would be
    // caught by the comparison at the end.
    bytes.replace(1, 3, QByteArray("\x50\x01\x01", 3));  // a date long past
    QFile file(registerPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const Outcome outcome =
        Cli({QStringLiteral("sites"), QStringLiteral("--register"), registerPath});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, QStringLiteral("ZDAR - Žďár n. S.\nBRNO - Svratka\n"));

    // The outcome is not examined; the run is here because export also opens the register. The
    // comparison after it covers both commands at once.
    Cli({QStringLiteral("export"), SavedOdb(), QStringLiteral("--site"), QStringLiteral("ZDAR"),
         QStringLiteral("--register"), registerPath, QStringLiteral("-o"),
         PathOf(QStringLiteral("out.dbf"))});
    EXPECT_EQ(test::FileBytes(registerPath), bytes);
}

TEST_F(CliTest, WrongUseExitsWithTwoAndTouchesNoPort) {
    // Exit code 2 is for wrong use and 1 for a run that failed. The test creates none of the files
    // named here, yet the complaints are about the arguments, so those are judged first. A format
    // can be valid for one command and not another: export writes .csv, download refuses it.
    const struct {
        QStringList arguments;
        QString why;
    } cases[] = {
        {{}, "chybí příkaz"},
        {{"erase"}, "neznámý příkaz erase"},
        {{"info"}, "info potřebuje --port"},
        {{"download", "--port", "ttyS0"}, "download potřebuje --output"},
        {{"export", "--site", "A", "-o", "x.dbf"}, "export čeká právě jeden soubor"},
        {{"export", "a.odb", "b.odb", "--site", "A", "-o", "x.dbf"},
         "export čeká právě jeden soubor"},
        {{"info", "--port", "ttyS0", "--full"}, "info nezná volbu full"},
        {{"sites", "extra"}, "sites nečeká žádný soubor"},
        {{"sites", "--colour"}, "Neznámá volba 'colour'."},
        {{"export", "a.odb", "--site", "A", "-o", "x.txt"},
         "export nezapisuje soubor s příponou „txt“"},
        {{"export", "a.odb", "--site", "A", "-o", "x", "--format", "xls"},
         "export nezapisuje formát xls"},
        {{"export", "a.odb", "--site", "A", "-o", "-", "--format", "dbf"},
         "DBF nelze zapsat na standardní výstup"},
        {{"download", "--port", "ttyS0", "-o", "x.csv"},
         "download nezapisuje soubor s příponou „csv“"},
        {{"export", "a.odb", "--site", "A", "-o", "report"},
         "export: soubor report nemá příponu (.dbf, .csv, .odb); formát určí --format"},
        {{"download", "--port", "ttyS0", "-o", "data"},
         "download: soubor data nemá příponu (.dbf, .csv, .odb); formát určí --format"},
        {{"history"}, "history čeká příkaz: sites, import, export nebo rebuild"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = Cli(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err,
                  QStringLiteral("Chybné použití: %1\nNápověda: vkm-cli --help\n").arg(c.why));
    }
    // --help and --version work without a command, whereas an empty command line is an error.
    const Outcome help = Cli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("download --port PORT [--full] -o SOUBOR.odb")));
    for (const char* placeholder : {"--port <PORT>", "--output <SOUBOR>", "--format <FORMÁT>"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(placeholder))) << placeholder;
    // The help shows the default place of the register as worked out at run time, so it follows
    // the XDG_CONFIG_HOME that Start sets.
    EXPECT_TRUE(help.out.contains(PathOf(QStringLiteral("config/vkm/VKM.DBF"))));
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Použití: "))) << help.out.toStdString();
    const Outcome version = Cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("vkm-cli "))) << version.out.toStdString();
}

TEST_F(CliTest, HistoryKeepsOverlappingFilesOnceAndExportsTheSiteAsUlozDoes) {
    // The archive copies are written by the test process itself, so it needs the same zone that
    // Start gives to the program. Otherwise local times written by one would be read differently
    // by the other.
    test::ScopedTimeZone zone("Europe/Prague");
    const QString files = PathOf(QStringLiteral("odb/"));
    for (const int first : {0, 100}) {  // 10-minute records 0-199 and 100-299
        const auto download = test::MakeDownload(test::kMonday + first * 600, 200, 600);
        ASSERT_FALSE(WriteArchiveCopy(files, *download).Path.isEmpty());
    }
    const QStringList db = {QStringLiteral("--db"), PathOf(QStringLiteral("h.sqlite"))};
    const QStringList import = QStringList{QStringLiteral("history"),
                                           QStringLiteral("import"),
                                           QStringLiteral("--site"),
                                           QStringLiteral("žďár"),
                                           QStringLiteral("--register"),
                                           QStringLiteral(VKM_DEMO_DIR "/VKM.DBF"),
                                           files} +
                               db;

    // The order matters: the second import must find the files already stored, and the list of
    // sites must come after both. The outcomes are held separately because rawOut keeps just the
    // last one.
    const Outcome first = Cli(import);
    const Outcome again = Cli(import);
    const Outcome sites = Cli(QStringList{QStringLiteral("history"), QStringLiteral("sites")} + db);

    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.count(QStringLiteral(": přidáno\n")), 2) << first.out.toStdString();
    EXPECT_EQ(again.out.count(QStringLiteral(": už v historii\n")), 2) << again.out.toStdString();
    // The columns are the site, its downloads and its records. Two downloads of 200 records share
    // 100, so 200 + 200 - 100 = 300 remain. The name appears as the register spells it, not as it
    // was typed.
    EXPECT_EQ(sites.out, QStringLiteral("Žďár\t2\t300\n")) << sites.err.toStdString();

    // The whole history and its first local day, as CSV and as a DBF table.
    const struct {
        QStringList range;
        int records;
    } ranges[] = {{{}, 300}, {{QStringLiteral("--to"), QStringLiteral("2026-03-02")}, 138}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.records);
        const QStringList exportSite =
            QStringList{QStringLiteral("history"), QStringLiteral("export"),
                        QStringLiteral("--site"), QStringLiteral("Žďár")} +
            db + range.range + QStringList{QStringLiteral("-o")};
        const QString csv = PathOf(QStringLiteral("zdar.csv"));
        const QString dbf = PathOf(QStringLiteral("zdar.dbf"));
        // A failed run must stop the test here, since in the second round the files of the first
        // would still be there and be read instead.
        ASSERT_EQ(Cli(exportSite + QStringList{csv}).exitCode, 0);
        ASSERT_EQ(Cli(exportSite + QStringList{dbf}).exitCode, 0);

        const QList<QByteArray> rows = test::FileBytes(csv).split('\n');
        const QJsonArray table = test::ReadWithDbfread(dbf);
        const QJsonArray records = table[1].toArray();
        ASSERT_EQ(records.size(), range.records);
        // Splitting at the line feed leaves an empty piece after the last row, which with the
        // header makes two more pieces than records.
        ASSERT_EQ(rows.size(), range.records + 2);  // the header and the end of the last row
        // The oldest record: 2 March 01:00 local; channel 1 = 572.30 - 1.25 + raw / 1000.
        EXPECT_TRUE(rows[1].startsWith("2026-03-02;01:00;")) << rows[1].toStdString();
        EXPECT_EQ(records[0].toArray()[0].toString(), QStringLiteral("2026-03-02"));
        const double level = 571.05 + test::SteadyReading(test::kMonday, 1) / 1000.0;
        // The tolerance is half of the third decimal, the precision to which the CSV writes the
        // value. The CSV is compared as text, with the decimal comma.
        EXPECT_NEAR(records[0].toArray()[2].toDouble(), level, 0.0005);
        EXPECT_EQ(rows[1].split(';')[2], QByteArray::number(level, 'f', 3).replace('.', ','));
    }
}

class CliHistoryTest : public CliTest {
  protected:
    // Two overlapping downloads of 200 records as ODB files in "odb/"; the history's options.
    void SetUp() override {
        CliTest::SetUp();
        for (const int first : {0, 100}) {
            const auto download = test::MakeDownload(test::kMonday + first * 600, 200, 600);
            ASSERT_FALSE(WriteArchiveCopy(files, *download).Path.isEmpty());
        }
    }

    // Puts the history's own database at the end of the arguments, so a test cannot reach another
    // one by leaving out --db.
    Outcome History(const QStringList& arguments) {
        return Cli(QStringList{QStringLiteral("history")} + arguments + db);
    }

    // Imports the whole "odb/" folder, so each call handles both downloads. The site is looked up
    // in the demo register, and further options such as --relink follow the folder.
    Outcome Import(const QString& site, const QStringList& more = {}) {
        return History(QStringList{QStringLiteral("import"), QStringLiteral("--site"), site,
                                   QStringLiteral("--register"),
                                   QStringLiteral(VKM_DEMO_DIR "/VKM.DBF"), files} +
                       more);
    }

    // Members are built before SetUp runs, so the zone is already in force when the downloads are
    // written, and it is restored when the fixture is destroyed.
    test::ScopedTimeZone zone{"Europe/Prague"};
    const QString files = PathOf(QStringLiteral("odb/"));
    const QStringList db = {QStringLiteral("--db"), PathOf(QStringLiteral("h.sqlite"))};
};

TEST_F(CliHistoryTest, ImportMovesNoDownloadToAnotherSiteUnlessToldAndARebuildKeepsTheLinks) {
    ASSERT_EQ(Import(QStringLiteral("žďár")).exitCode, 0);

    // A download belongs to one site. Both are refused, each with its own message, and the list
    // below shows that the refusal changed nothing.
    const Outcome refused = Import(QStringLiteral("písek"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.count(QStringLiteral("přiřazena k lokalitě Žďár")), 2)
        << refused.err.toStdString();
    EXPECT_EQ(History({QStringLiteral("sites")}).out, QStringLiteral("Žďár\t2\t300\n"));

    const Outcome moved = Import(QStringLiteral("písek"), {QStringLiteral("--relink")});
    EXPECT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    // After the move the old site stays in the list with zeros. The text is kept so that the
    // rebuilt history can be compared with it exactly.
    const QString sites = History({QStringLiteral("sites")}).out;
    EXPECT_EQ(sites, QStringLiteral("Písek\t2\t300\nŽďár\t0\t0\n"));

    // A lost history comes back from the archive and its journal, links and all, and the
    // site left with no downloads.
    ASSERT_TRUE(QFile::remove(PathOf(QStringLiteral("h.sqlite"))));
    // The rebuild is given nothing but --db, so it has to find the downloads and their sites
    // without the "odb/" folder being named.
    const Outcome rebuilt = History({QStringLiteral("rebuild")});
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    EXPECT_TRUE(
        rebuilt.out.endsWith(QStringLiteral("přidáno stažení: 2, přiřazení k lokalitám: 2\n")))
        << rebuilt.out.toStdString();
    EXPECT_EQ(History({QStringLiteral("sites")}).out, sites);
    // Right after a rebuild there is nothing left to take over, so both counts must be 0; a higher
    // count would mean that downloads or links were taken in twice.
    const Outcome synced = History({QStringLiteral("sync")});
    EXPECT_EQ(synced.exitCode, 0);
    EXPECT_EQ(synced.out, QStringLiteral("přidáno stažení: 0, přiřazení k lokalitám: 0\n"));
}

// A file saved with "-o" gives its newest reading only to the minute. With a history that
// holds its download, export takes the exact instant from there; with none, the header's
// minute, and no history is made.
TEST_F(CliHistoryTest, ExportTakesTheExactInstantFromAHistoryThatHoldsTheDownload) {
    // Records every 10 s, the newest at 09:05:40 local time.
    const auto download =
        test::MakeDownload(test::kMonday + 8 * 3600 + 5 * 60 + 40 - 99 * 10, 100, 10);
    // The first record falls at 01:00 local time plus 8 h 5 min 40 s minus 99 steps of 10 s,
    // 08:49:10, which puts the hundredth at 09:05:40. The copy goes to a folder of its own, and
    // just that copy is imported.
    const QString copy = WriteArchiveCopy(PathOf(QStringLiteral("jinde/")), *download).Path;
    ASSERT_EQ(History({QStringLiteral("import"), copy}).exitCode, 0);
    const QString saved = PathOf(QStringLiteral("ulozeno.odb"));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text's header ends at the minute, so the 40 seconds are lost in this file. It also lies
    // outside the archive, so export has to recognise the download by its contents.
    file.write(OdbText(*download));
    file.close();

    const QString none = PathOf(QStringLiteral("zadna.sqlite"));
    // The two runs differ just in the history they are given. In the table, db means the fixture's
    // options for the history that holds the download; inside the loop, c.db is the one of the
    // case.
    const struct {
        QStringList db;
        const char* newest;
        QString err;
    } cases[] = {
        {db, "2026-03-02;09:05:40;",
         QStringLiteral("ulozeno.odb: čas nejnovějšího odměru je přesně podle historie\n")},
        {{QStringLiteral("--db"), none}, "2026-03-02;09:05:00;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newest);
        const Outcome outcome = Cli(ExportAsZdar(saved) + QStringList{QStringLiteral("-")} + c.db);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err, c.err);
        // Trimming removes the last line end, so back() is the newest record and not an empty
        // piece.
        const QList<QByteArray> rows = rawOut.trimmed().split('\n');
        EXPECT_TRUE(rows.back().startsWith(c.newest)) << rows.back().toStdString();
    }
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(CliHistoryTest, ExportChoosesItsFormatAsExportDoesAndFindsTheSiteAsImportDoes) {
    ASSERT_EQ(Import(QStringLiteral("žďár")).exitCode, 0);
    const QStringList exportSite = {QStringLiteral("export"), QStringLiteral("--site"),
                                    QStringLiteral("ŽĎÁR"), QStringLiteral("-o")};
    // The first four outputs are accepted and the last two are wrong use with exit code 2, as for
    // the plain export command. The site was imported as "žďár" and is asked for as "ŽĎÁR", so
    // letter case must not matter for accented letters either.
    const struct {
        QStringList arguments;
        int exitCode;
        QByteArray written;  // the start of what is written to the file or standard output
    } cases[] = {
        {{PathOf(QStringLiteral("x.csv"))}, 0, "\xEF\xBB\xBF"},
        {{PathOf(QStringLiteral("x.dat")), QStringLiteral("--format"), QStringLiteral("csv")},
         0,
         "\xEF\xBB\xBF"},
        {{PathOf(QStringLiteral("x.dbf"))}, 0, "\x03"},
        {{QStringLiteral("-")}, 0, "\xEF\xBB\xBF"},
        {{PathOf(QStringLiteral("x.txt"))}, 2, {}},
        {{QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("dbf")}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome outcome = History(exportSite + c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        // A refused run has no output to look at, so the checks below apply to the accepted cases
        // alone.
        if (c.exitCode != 0) continue;
        const QByteArray written =
            c.arguments[0] == u'-' ? rawOut : test::FileBytes(c.arguments[0]);
        EXPECT_TRUE(written.startsWith(c.written));
        if (c.written.startsWith('\xEF')) {
            // One CR LF ends the header and one each of the 300 records.
            EXPECT_EQ(written.count("\r\n"), 301);
        }
    }
    // The program shares the test's working folder, so a "-" taken for a file name would have left
    // a file here.
    EXPECT_FALSE(QFile::exists(QStringLiteral("-")));
}

}  // namespace
}  // namespace vkm
