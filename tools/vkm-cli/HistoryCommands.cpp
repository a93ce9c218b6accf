// vkm-cli history sites|import|export|sync|rebuild: the history of downloads from a script.
#include <QDir>
#include <QFileInfo>

#include "Cli.h"
#include "Commands.h"
#include "core/ProgramFolder.h"
#include "data/CsvExport.h"
#include "data/DbfExport.h"
#include "data/DownloadArchive.h"
#include "history/HistoryExport.h"
#include "history/HistoryOpening.h"
#include "history/HistorySync.h"

namespace vkm::cli {
namespace {

// The history of --db, else of VKMHistorie.set beside the program, else the user's own file;
// nothing after saying why it cannot be opened.
std::unique_ptr<HistoryStore> History(const Options& options, Console& console) {
    // The text of --db and the configured location go through the same parser, so both accept the
    // same forms and fail with the same messages.
    const HistoryTargetParse parse = ParseHistoryTarget(
        options.db.isEmpty() ? ReadHistoryLocation(DefaultProgramDir()) : options.db);
    if (!parse.target) {
        console.Say(parse.error);
        return nullptr;
    }
    return OpenHistory(*parse.target, DefaultArchiveFolder(), console);
}

// One line per file: added, there already, or why not. The number of files that failed.
int ReportImports(const std::vector<FileImport>& imports, Console& console) {
    // Only an error counts as a failure. A note is said in addition and leaves the file among the
    // imported ones; a file already in the history is a success too, so importing the same folder
    // twice still ends with exit code 0.
    int failed = 0;
    for (const FileImport& file : imports) {
        const QString name = QDir::toNativeSeparators(file.path);
        if (!file.note.isEmpty()) console.Say(QStringLiteral("%1: %2").arg(name, file.note));
        if (!file.result.error.isEmpty()) {
            ++failed;
            console.Say(QStringLiteral("%1: %2").arg(name, file.result.error));
        } else {
            // Results go to standard output and errors to standard error, so a script can separate
            // them.
            console.ShowLine(0, QStringLiteral("%1: %2").arg(
                                    name, file.result.added ? QStringLiteral("přidáno")
                                                            : QStringLiteral("už v historii")));
        }
    }
    return failed;
}

// The history's site named `name` as import names it (case aside); nothing after saying
// there is none.
std::optional<QString> HistorySite(HistoryStore& history, const QString& name, Console& console) {
    const auto sites = history.Sites();
    if (!sites) {
        console.Say(history.Error());
        return std::nullopt;
    }
    for (const SiteSummary& site : *sites) {
        // Returns the history's own spelling and not the one typed, as the export goes on to ask
        // for the series by this name.
        if (site.objekt.compare(name, Qt::CaseInsensitive) == 0) return site.objekt;
    }
    console.Say(QStringLiteral("Objekt %1 není v historii").arg(name));
    return std::nullopt;
}

// What the archive and its journal brought; the failures on standard error.
int ReportSync(const SyncReport& report, Console& console) {
    // This list is the report's failures, so the files that went well appear only in the total
    // below.
    const int failed = ReportImports(report.failed, console);
    if (!report.linkError.isEmpty())
        console.Say(QStringLiteral("Přiřazení k lokalitě nelze zapsat: ") + report.linkError);
    console.ShowLine(0, QStringLiteral("přidáno stažení: %1, přiřazení k lokalitám: %2")
                            .arg(report.downloadsAdded)
                            .arg(report.linksMade));
    // A link that could not be written fails the command even when every download went in.
    return failed == 0 && report.linkError.isEmpty() ? kExitOk : kExitFailed;
}

}  // namespace

void TakeExactReferenceFromHistory(const Options& options, DownloadStore& store, Console& console) {
    // An instant that is already exact is left alone, and no history is opened for it.
    if (ExactReference(store)) return;
    const HistoryTargetParse parse = ParseHistoryTarget(
        options.db.isEmpty() ? ReadHistoryLocation(DefaultProgramDir()) : options.db);
    if (!parse.target) {
        console.Say(parse.error);
        return;
    }
    // An export makes no history: without one the header's minute stays.
    const HistoryTarget& target = *parse.target;
    // Only an SQLite history can be looked for as a file beforehand; another kind is found out by
    // opening it.
    if (target.kind == HistoryTarget::Kind::Sqlite && !QFileInfo::exists(target.sqlitePath)) return;
    const QString name = QFileInfo(store.SourcePath).fileName();
    HistoryStore history(target);
    // A history that did not open is not queried. Its Error() then gives the reason below, while a
    // history that works but lacks this download leaves the header's minute without a word.
    const auto known = history.IsOpen() ? history.DownloadInMinute(store) : std::nullopt;
    if (!history.Error().isEmpty()) {
        console.Say(QStringLiteral("%1: čas podle hlavičky, historii nelze použít: %2")
                        .arg(name, history.Error()));
    }
    if (!known) return;
    // Changes the caller's store, so whatever is stamped from it afterwards uses the exact
    // instant.
    store.RefInstant = known->newest;
    console.Say(QStringLiteral("%1: čas nejnovějšího odměru je přesně podle historie").arg(name));
}

int HistorySites(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    const auto sites = history->Sites();
    if (!sites) {
        console.Say(history->Error());
        return kExitFailed;
    }
    for (const SiteSummary& site : *sites) {
        // Tab-separated name, downloads and records, one site to a line, for a script to split.
        console.ShowLine(
            0, QStringLiteral("%1\t%2\t%3").arg(site.objekt).arg(site.downloads).arg(site.records));
    }
    return kExitOk;
}

int HistoryImport(const Options& options, Console& console) {
    std::optional<SiteChoice> site;
    // The site is looked up before the history is opened, so a name missing from the register ends
    // the command with the history untouched. Without --site the choice stays empty and --relink
    // has no effect.
    if (!options.site.isEmpty()) {
        const auto row = RegisterSite(options, console);
        if (!row) return kExitFailed;
        site = SiteChoice{*row, options.relink};
    }
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    // Folders among the arguments are resolved to ODB files first. One bad file does not hide the
    // others: each has its own entry in the result, and any failure makes the exit code 1.
    const auto imports =
        ImportOdbFiles(*history, OdbFilesAmong(options.files), DefaultArchiveFolder(), site);
    return ReportImports(imports, console) == 0 ? kExitOk : kExitFailed;
}

int HistoryExport(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    // Checked against the history and not the register, so a site that has left the register can
    // still be exported.
    const auto objekt = HistorySite(*history, options.site, console);
    if (!objekt) return kExitFailed;
    // A date that was not given is invalid here and leaves that end of the range open; with
    // neither, the whole series is asked for.
    const auto series =
        SeriesToExport(*history, *objekt, LocalDaysRange(options.from, options.to), console);
    if (!series) return kExitFailed;
    const SeriesRows rows(*series);
    // DBF goes straight to its file because standard output was refused for it while the format
    // was chosen. CSV can take either way.
    const bool written =
        options.format == OutputFormat::Dbf
            ? ExportDbf(options.output, rows, console, console)
            : WriteOutput(
                  options, console, [&] { return CsvText(rows, console); },
                  [&] { return ExportCsv(options.output, rows, console, console); });
    console.HideGauge();
    return written ? kExitOk : kExitFailed;
}

int HistorySync(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    // Runs with the default scope, which takes what is new or changed; both commands share the
    // report and its exit codes.
    return ReportSync(SyncWithArchive(*history, DefaultArchiveFolder()), console);
}

int HistoryRebuild(const Options& options, Console& console) {
    const auto history = History(options, console);
    if (!history) return kExitFailed;
    // Differs from a sync only in its scope: everything in the archive is gone through again, on a
    // history opened in the same way.
    return ReportSync(SyncWithArchive(*history, DefaultArchiveFolder(), SyncScope::Everything),
                      console);
}

}  // namespace vkm::cli
