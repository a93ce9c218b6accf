#include "data/SiteList.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "data/FileNames.h"
#include "data/SiteRegister.h"

namespace vkm {
namespace {

// Columns of a register row.
enum SiteColumn { kObjekt, kPopis, kMnm, kHlzap, k1M, kT0, kT10 };

double Number(const SiteRow& site, SiteColumn column) {
    return ParseRegisterNumber(site[column]).value_or(0.0);
}

// The register's rows, or nothing after telling the user it cannot be read.
std::optional<std::vector<SiteRow>> LoadRegister(const LoggerSession& logger) {
    auto sites = LoadSites(SiteRegisterPath(logger.settings.ProgramDir));
    if (!sites) logger.messages.Info(RegisterMissingText());
    return sites;
}

}  // namespace

QString SiteEntryText(const SiteRow& site) {
    return site[kObjekt] + QStringLiteral(" - ") + site[kPopis];
}

const QString& SiteName(const SiteRow& site) {
    return site[kObjekt];
}

// Channel 1: mnm - hl_zap + raw / p_koef; channel 2: tepl + raw / t_koef; further
// channels keep their raw counts.
bool TakeSiteConstants(const SiteRow& site, int channelCount, Conversion& conversion) {
    for (int c = 1; c <= std::min(channelCount, Conversion::kChannels); ++c) {
        conversion.ChannelOffset[c] = 0.0;
        conversion.ChannelGain[c] = 1.0;
    }
    conversion.ChannelOffset[1] = Number(site, kMnm) - Number(site, kHlzap);
    conversion.ChannelGain[1] = Number(site, k1M);
    conversion.ChannelOffset[2] = Number(site, kT0);
    conversion.ChannelGain[2] = Number(site, kT10);
    return conversion.Usable(channelCount);
}

void OfferSites(const DataSession& session, DataView& view) {
    FillSiteList(session, view);
    view.SetExportChoiceEnabled(true);
}

void FillSiteList(const DataSession& session, DataView& view) {
    const auto sites = LoadRegister(session.logger);
    if (!sites) return;
    QStringList entries;
    for (const SiteRow& site : *sites) entries << SiteEntryText(site);
    view.SetSiteEntries(entries);
}

void ChooseSite(const DataSession& session, DataView& view) {
    const int index = view.SelectedSite();
    if (index < 0) return;
    const auto sites = LoadRegister(session.logger);
    if (!sites) return;
    // The register may have lost records since the list was filled: an entry without
    // its record is no choice.
    if (index >= static_cast<int>(sites->size())) return;
    const SiteRow& site = (*sites)[static_cast<std::size_t>(index)];

    session.download.SuggestedFileName = CleanFileName(site[kObjekt]);
    const bool usable =
        TakeSiteConstants(site, session.download.Value().DataChannelCount, session.conversion);
    view.SetSaveEnabled(usable);
    view.SetSaveDefault(usable);
}

}  // namespace vkm
