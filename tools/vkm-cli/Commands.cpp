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
#include "data/OdbExport.h"
#include "data/OdbReader.h"
#include "data/SiteList.h"
#include "history/HistoryTarget.h"

namespace vkm::cli {
namespace {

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
        console.Say(QFileInfo::exists(path)
                        ? QStringLiteral("Soubor %1 nelze číst jako registr VKM.DBF").arg(path)
                        : QStringLiteral("Nanalezen soubor %1").arg(path));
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

// The file's bytes to standard output, or the file written in place.
bool WriteOutput(const Options& options, Console& console, const std::function<QByteArray()>& bytes,
                 const std::function<bool()>& writeFile) {
    return options.toStandardOutput ? console.WriteOut(bytes()) : writeFile();
}

}  // namespace

std::optional<SiteRow> RegisterSite(const Options& options, Console& console) {
    const auto sites = Register(options, console);
    if (!sites) return std::nullopt;
    const auto site = std::find_if(sites->begin(), sites->end(), [&](const SiteRow& row) {
        return SiteName(row).compare(options.site, Qt::CaseInsensitive) == 0;
    });
    if (site == sites->end()) {
        console.Say(QStringLiteral("Objekt %1 není v registru %2")
                        .arg(options.site, RegisterPath(options)));
        return std::nullopt;
    }
    return *site;
}

int Info(const Options& options, Console& console) {
    Program program(console);
    program.settings.PortName = options.port;
    // A logger that falls silent or cuts its answers short has not told its state.
    return ShowInfo(program.logger, console, console) ? kExitOk : LinkFailure(program, console);
}

int Download(const Options& options, Console& console) {
    Program program(console);
    program.settings.PortName = options.port;
    program.link.OpenLink(options.port);
    if (program.link.LinkError() != 0) {
        console.Say(QStringLiteral("Port %1 nelze otevřít: %2")
                        .arg(options.port, program.link.LinkErrorText()));
        return kExitFailed;
    }
    // Ctrl-C stops the transfer; what came is still written (and kept in the archive).
    CatchStopSignals();
    const DownloadResult result = DownloadReadings(
        program.data, console, console,
        options.fullMemory ? DownloadCommand::FullMemory : DownloadCommand::StoredReadings);
    console.HideGauge();
    const DownloadStore& store = program.store;
    if (result == DownloadResult::NoData) return kExitNoData;
    if (store.ReadingCount < 1) return LinkFailure(program, console);
    program.history.Location = ReadHistoryLocation(DefaultProgramDir());
    program.history.Keep(store);
    // The file is the archive copy's twin: its header holds the download's reference time,
    // so an export of it stamps the records as the download did.
    const bool written = WriteOutput(
        options, console, [&] { return OdbText(store, store.RefInstant); },
        [&] { return ExportOdb(options.output, store, store.RefInstant, console, console); });
    console.HideGauge();
    if (result == DownloadResult::Stopped) {
        console.Say(QStringLiteral("Stahování přerušeno: zapsáno %1 měření, data nejsou úplná.")
                        .arg(store.ReadingCount));
        return kExitFailed;
    }
    if (result != DownloadResult::Done) return LinkFailure(program, console);
    return written ? kExitOk : kExitFailed;
}

int Export(const Options& options, Console& console) {
    Program program(console);
    ShowTableReportsIn(console);
    if (!OpenOdb(options.odbFile, program.store, console)) return kExitFailed;
    const auto site = RegisterSite(options, console);
    if (!site) return kExitFailed;
    if (!TakeSiteConstants(*site, program.store.DataChannelCount, program.conversion)) {
        console.Say(QStringLiteral("Objekt %1 nemá použitelné konstanty (p_koef, t_koef)")
                        .arg(options.site));
        return kExitFailed;
    }
    const DownloadStore& store = program.store;
    const Conversion& conversion = program.conversion;
    bool written = false;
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
            written = WriteOutput(
                options, console, [&] { return OdbText(store, store.RefInstant); },
                [&] {
                    return ExportOdb(options.output, store, store.RefInstant, console, console);
                });
            break;
    }
    console.HideGauge();
    return written ? kExitOk : kExitFailed;
}

int Sites(const Options& options, Console& console) {
    const auto sites = Register(options, console);
    if (!sites) return kExitFailed;
    for (const SiteRow& site : *sites) console.ShowLine(0, SiteEntryText(site));
    return kExitOk;
}

}  // namespace vkm::cli
