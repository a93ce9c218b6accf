/*
 * Carries out info, download, export and sites, each returning the exit code of the process. A
 * command that talks to the logger or converts data builds its own Program on the console, fills
 * in the settings it needs and lets the core do the work. Failures are said on the console where
 * they are found, and the command then returns at once or after saving what it has. WriteOutput
 * and RegisterSite also serve the history commands.
 */
#include "Commands.h"

#include <QFileInfo>
#include <functional>

#include "Cli.h"
#include "StopSignals.h"
#include "app/Program.h"
#include "core/ProgramFolder.h"
#include "core/TableReports.h"
#include "data/CsvExport.h"
#include "data/DbfExport.h"
#include "data/Download.h"
#include "data/DownloadRecords.h"
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "data/SiteList.h"
#include "history/HistoryTarget.h"

namespace vkm::cli {
namespace {

// Called again when a message names the register, so the path shown is the one that was read.
QString RegisterPath(const Options& options) {
    return options.registerPath.isEmpty() ? SiteRegisterPath(DefaultProgramDir())
                                          : options.registerPath;
}

// The register's rows, or nothing after saying which file could not be read. The register
// is only read: not a byte of it changes.
std::optional<std::vector<SiteRow>> Register(const Options& options, Console& console) {
    const QString path = RegisterPath(options);
    auto sites = LoadSites(path, RegisterAccess::WriteNothing);
    if (!sites) {
        // A load fails alike for a missing and for an unreadable file; looking for the file
        // afterwards tells the two apart.
        console.Say(QFileInfo::exists(path)
                        ? QStringLiteral("Soubor %1 nelze číst jako registr VKM.DBF").arg(path)
                        : QStringLiteral("Nenalezen soubor %1").arg(path));
    }
    return sites;
}

// Adds the system's reason when the link holds one; always the failure's exit code.
int LinkFailure(const Program& program, Console& console) {
    if (program.link.LinkError() != 0) {
        console.Say(QStringLiteral("Port %1: %2")
                        .arg(program.settings.PortName, program.link.LinkErrorText()));
    }
    return kExitFailed;
}

}  // namespace

// Both ways are passed as functions so that only the chosen one does its work: no text is built in
// memory when a file is written, and no file is touched for standard output.
bool WriteOutput(const Options& options, Console& console, const std::function<QByteArray()>& bytes,
                 const std::function<bool()>& writeFile) {
    return options.toStandardOutput ? console.WriteOut(bytes()) : writeFile();
}

namespace {

// The readings as an ODB file: its header holds the newest reading's time, so an export
// of it stamps the records as the download did.
bool WriteOdb(const Options& options, Console& console, const DownloadStore& store) {
    return WriteOutput(
        options, console, [&] { return OdbText(store); },
        [&] { return ExportOdb(options.output, store, console, console); });
}

}  // namespace

void SayReferenceNote(const QString& path, OdbReference found, Console& console) {
    if (const QString note = ReferenceNote(found); !note.isEmpty())
        console.Say(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), note));
}

std::optional<SiteRow> RegisterSite(const Options& options, Console& console) {
    const auto sites = Register(options, console);
    if (!sites) return std::nullopt;
    // The first match wins when the register holds the same name twice, or twice in different
    // case.
    const auto site = std::find_if(sites->begin(), sites->end(), [&](const SiteRow& row) {
        return SiteName(row).compare(options.site, Qt::CaseInsensitive) == 0;
    });
    if (site == sites->end()) {
        console.Say(QStringLiteral("Objekt %1 není v registru %2")
                        .arg(options.site, RegisterPath(options)));
        return std::nullopt;
    }
    // A copy of the row, because the list it stands in ends with this function.
    return *site;
}

int Info(const Options& options, Console& console) {
    Program program(console);
    // LinkFailure takes the port's name from the settings, so it is set before anything can fail.
    program.settings.PortName = options.port;
    // A logger that falls silent, cuts its answers short or gives an interval the program
    // does not know has not told its state: each such answer is named.
    const InfoAnswers answers = ShowInfo(program.logger, console, console);
    for (const QString& fault : answers.faults) console.Say(fault);
    return answers.Whole() ? kExitOk : LinkFailure(program, console);
}

// The exit code tells whether the data are complete, not whether a file was written. With 120
// readings received before the link fails, the 120 are still kept and written out, and the code is
// 1.
int Download(const Options& options, Console& console) {
    Program program(console);
    program.settings.PortName = options.port;
    // Opened here, ahead of the download, so that a port that cannot be opened gets its own
    // message and no signal handling is set up for it.
    program.link.OpenLink(options.port);
    if (program.link.LinkError() != 0) {
        console.Say(QStringLiteral("Port %1 nelze otevřít: %2")
                        .arg(options.port, program.link.LinkErrorText()));
        return kExitFailed;
    }
    // Ctrl-C stops the download at once, also while the logger is waited for; what came is
    // still written (and kept in the archive).
    CatchStopSignals();
    program.link.InterruptWaitsWhen(StopSignalled);
    const DownloadResult result = DownloadReadings(
        program.data, console, console,
        options.fullMemory ? DownloadCommand::FullMemory : DownloadCommand::StoredReadings);
    console.HideGauge();
    const int received = program.download.Value().ReadingCount;
    // An empty logger is an answer and no fault, so it has its own exit code and no output file is
    // written.
    if (result == DownloadResult::NoData) return kExitNoData;
    // Tested before the plain count below, or a stop by the user with nothing received would be
    // reported as a link failure.
    if (result == DownloadResult::Stopped && received < 1) {
        console.Say(QStringLiteral("Stahování přerušeno: nepřišlo žádné měření."));
        return kExitFailed;
    }
    if (received < 1) return LinkFailure(program, console);
    // download accepts no --db, so its history is the configured one. It is read only now, when
    // there are readings to keep.
    program.history.Location = ReadHistoryLocation(DefaultProgramDir());
    const DownloadStore& store = program.download.Value();
    program.history.Keep(program.download.Shared());
    program.history.Settle();
    // The file holds the archive copy's readings.
    const bool written = WriteOdb(options, console, store);
    console.HideGauge();
    if (result == DownloadResult::Stopped) {
        console.Say(QStringLiteral("Stahování přerušeno: zapsáno %1 měření, data nejsou úplná.")
                        .arg(store.ReadingCount));
        return kExitFailed;
    }
    // Reached with at least one reading but an unfinished download: the output has been dealt with
    // above and only the failure is left to report.
    if (result != DownloadResult::Done) return LinkFailure(program, console);
    // The readings are kept, but without an interval nothing can stamp them.
    if (const QString fault = StampFault(store); !fault.isEmpty()) {
        console.Say(fault);
        return kExitFailed;
    }
    // The result of writing decides only here, for a complete download that can be stamped; the
    // cases above fail whatever became of the file.
    return written ? kExitOk : kExitFailed;
}

int Export(const Options& options, Console& console) {
    Program program(console);
    ShowTableReportsIn(console);
    const auto opened = OpenOdb(options.odbFile, console);
    if (!opened) return kExitFailed;
    SayReferenceNote(options.odbFile, opened->found, console);
    const SharedDownload download =
        WithExactReferenceFromHistory(options, opened->download, console);
    const DownloadStore& store = *download;
    const auto site = RegisterSite(options, console);
    if (!site) return kExitFailed;
    // Fills program.conversion for as many channels as the file has. The DBF and CSV exports below
    // compute with it, so it has to come before them.
    if (!TakeSiteConstants(*site, store.DataChannelCount, program.conversion)) {
        console.Say(QStringLiteral("Objekt %1 nemá použitelné konstanty (p_koef, t_koef)")
                        .arg(options.site));
        return kExitFailed;
    }
    const Conversion& conversion = program.conversion;
    const QString fault = TableFault(store);
    // A table fault stops only DBF and CSV. ODB holds the readings themselves and passes on with
    // the same data.
    if (options.format != OutputFormat::Odb && !fault.isEmpty()) {
        console.Say(QStringLiteral("Data nelze uložit do %1: %2.")
                        .arg(options.format == OutputFormat::Dbf ? QStringLiteral("DBF")
                                                                 : QStringLiteral("CSV"),
                             fault));
        return kExitFailed;
    }
    bool written = false;
    // Only CSV and ODB may go to standard output. ChooseFormat has refused DBF there, so
    // options.output is a real path in that case.
    switch (options.format) {
        case OutputFormat::Dbf:
            written = ExportDbf(options.output, store, conversion, console, console);
            break;
        case OutputFormat::Csv:
            written = WriteOutput(
                options, console, [&] { return CsvText(store, conversion, console); },
                [&] { return ExportCsv(options.output, store, conversion, console, console); });
            break;
        case OutputFormat::Odb:
            written = WriteOdb(options, console, store);
            break;
    }
    console.HideGauge();
    return written ? kExitOk : kExitFailed;
}

int Sites(const Options& options, Console& console) {
    const auto sites = Register(options, console);
    if (!sites) return kExitFailed;
    // The line number is ignored by Console, so the sites come out one under another.
    for (const SiteRow& site : *sites) console.ShowLine(0, SiteEntryText(site));
    return kExitOk;
}

}  // namespace vkm::cli
