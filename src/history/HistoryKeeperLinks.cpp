// The link of the loaded data to a site of the register, in steps on the history's worker:
// wait for the store under way, read the download's present link, ask before replacing it.
#include "data/SiteList.h"
#include "history/HistoryKeeper.h"

namespace vkm {
namespace {

// Relink asks only when the present link differs from the wanted one, so with equal site names the
// difference is put down to the constants.
QString RelinkQuestion(const QString& linkedTo, const QString& objekt) {
    if (linkedTo == objekt) {
        return QStringLiteral(
                   "Data jsou v historii přiřazena k lokalitě %1 s jinými konstantami. "
                   "Přiřadit je k ní znovu s nynějšími konstantami?")
            .arg(objekt);
    }
    // Both names go in with one arg call, so a site name that itself contains %2 is not filled in
    // again.
    return QStringLiteral(
               "Data jsou v historii přiřazena k lokalitě %1. Přiřadit je místo toho k lokalitě "
               "%2?")
        .arg(linkedTo, objekt);
}

}  // namespace

void HistoryKeeper::LinkChosenSite(const DataSession& session, int siteIndex) {
    if (siteIndex < 0 || (!HoldsLoadedDownload() && !storing_)) return;
    // The register is read anew, so the index is checked against the list as it is now.
    const auto sites = LoadSites(SiteRegisterPath(session.logger.settings.ProgramDir));
    if (!sites || siteIndex >= static_cast<int>(sites->size())) return;
    // The request fixes the constants, the history and the download as they are at the asking; the
    // download goes by generation, since its id may not exist yet.
    LinkRequest request;
    request.objekt = SiteName((*sites)[static_cast<std::size_t>(siteIndex)]);
    request.constants = session.conversion;
    request.switches = switches_;
    request.download.generation = generation_;
    // Each path from here must reach LinkEnded exactly once, or Linking() stays true.
    ++linksUnderWay_;
    if (!storing_) {
        LinkStoredDownload(request);
        return;
    }
    // The download gets its id when the store under way ends: the link follows it.
    Tell({QStringLiteral("Historie: čekám na dokončení ukládání…"), true, false, {}});
    // The job itself does nothing: queued behind the store, its reply runs after Stored has set
    // stored_.
    Post([this, request](WorkerHistory&) -> HistoryWorker::Reply {
        return [this, request] { LinkStoredDownload(request); };
    });
}

void HistoryKeeper::LinkStoredDownload(LinkRequest request) {
    // Another history used meanwhile, or the store failed (which was told).
    if (request.switches != switches_ || stored_.generation != request.download.generation ||
        stored_.id == 0)
        return LinkEnded({}, false);
    request.download = stored_;
    Tell({QStringLiteral("Historie: přiřazuji načtená data k lokalitě %1…").arg(request.objekt),
          true,
          false,
          {}});
    // Asked without a context so that the answer is handed over in any case; a dropped one would
    // leave linksUnderWay_ raised.
    Ask(
        nullptr, [id = request.download.id](HistoryStore& history) { return history.LinkOf(id); },
        [this, request](const HistoryAnswer<SiteLink>& linked) {
            if (linked.value) return Relink(request, *linked.value);
            LinkFailed(request.objekt, linked.opened, linked.error);
        });
}

void HistoryKeeper::Relink(const LinkRequest& request, const SiteLink& linked) {
    // An empty objekt means there is no link yet, so nothing is replaced and no question is
    // needed.
    if (!linked.objekt.isEmpty()) {
        if (linked.Is(request.objekt, request.constants, request.download.channels)) {
            return LinkEnded(QStringLiteral("Data už jsou v historii přiřazena k lokalitě %1.")
                                 .arg(linked.objekt),
                             false);
        }
        if (!messages_.Confirm(RelinkQuestion(linked.objekt, request.objekt))) {
            return LinkEnded(QStringLiteral("Data zůstávají v historii přiřazena k lokalitě %1.")
                                 .arg(linked.objekt),
                             false);
        }
    }
    Ask(
        nullptr,
        [request](HistoryStore& history) -> std::optional<bool> {
            const StoredDownload& download = request.download;
            // A plain false would count as a value and be told as success; nullopt makes Ask fetch
            // the store's error.
            if (!history.LinkSite(download.id, request.objekt, request.constants,
                                  download.channels))
                return std::nullopt;
            return true;
        },
        [this, objekt = request.objekt](const HistoryAnswer<bool>& made) {
            if (!made.value) return LinkFailed(objekt, made.opened, made.error);
            LinkEnded(QStringLiteral("Data jsou v historii přiřazena k lokalitě %1.").arg(objekt),
                      true);
        });
}

// The count drops before the news goes out, so a listener that checks Linking() no longer finds
// this link counted.
void HistoryKeeper::LinkEnded(const QString& status, bool changed) {
    --linksUnderWay_;
    if (!status.isEmpty()) Tell({status, false, changed, {}});
}

void HistoryKeeper::LinkFailed(const QString& objekt, bool opened, const QString& reason) {
    const QString text =
        QStringLiteral("Stažená data se nepodařilo přiřadit k lokalitě %1: %2").arg(objekt, reason);
    LinkEnded(QStringLiteral("Historie: ") + text, false);
    if (opened) messages_.Info(text);
}

}  // namespace vkm
