// vkm-cli history sites|import|export|rebuild: the history of downloads from a script.
#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Commands.h"
#include "core/ProgramFolder.h"
#include "data/DownloadArchive.h"
#include "history/HistoryExport.h"
#include "history/HistoryOpening.h"
#include "history/OdbFileImport.h"

namespace vkm::cli {
namespace {

// The history of --db, else of VKMHistorie.set beside the program, else the user's own file;
// nothing after saying why it cannot be opened.
std::unique_ptr<HistoryStore> History(const Options& options, Console& console) {
    const HistoryTargetParse parse = ParseHistoryTarget(
        options.db.isEmpty() ? ReadHistoryLocation(DefaultProgramDir()) : options.db);
    if (!parse.target) {
        console.Say(parse.error);
        return nullptr;
    }
    return OpenHistory(*parse.target, DefaultArchiveFolder(), console);
}

// One line per file: added, there already, or why not.
int ReportImports(const std::vector<FileImport>& imports, Console& console) {
    int failed = 0;
    for (const FileImport& file : imports) {
        const QString name = QDir::toNativeSeparators(file.path);
        if (!file.note.isEmpty()) console.Say(QStringLiteral("%1: %2").arg(name, file.note));
        if (!file.result.error.isEmpty()) {
            ++failed;
            console.Say(QStringLiteral("%1: %2").arg(name, file.result.error));
        } else {
            console.ShowLine(0, QStringLiteral("%1: %2").arg(
                                    name, file.result.added ? QStringLiteral("přidáno")
                                                            : QStringLiteral("už v historii")));
        }
    }
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

int HistorySites(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    const auto sites = history->Sites();
    if (!sites) {
        console.Say(history->Error());
        return kExitFailed;
    }
    for (const SiteSummary& site : *sites) {
        console.ShowLine(
            0, QStringLiteral("%1\t%2\t%3").arg(site.objekt).arg(site.downloads).arg(site.records));
    }
    return kExitOk;
}

int HistoryImport(const Options& options, Console& console) {
    std::optional<SiteRow> site;
    if (!options.site.isEmpty()) {
        site = RegisterSite(options, console);
        if (!site) return kExitFailed;
    }
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    return ReportImports(ImportOdbFiles(*history, OdbFilesAmong(options.files), site), console);
}

int HistoryExport(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    const bool written =
        ExportSiteHistory(*history, options.site, LocalDaysRange(options.from, options.to),
                          options.output, console, console);
    return written ? kExitOk : kExitFailed;
}

int HistoryRebuild(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    return ReportImports(ImportOdbFiles(*history, OdbFilesAmong({DefaultArchiveFolder()})),
                         console);
}

}  // namespace vkm::cli
