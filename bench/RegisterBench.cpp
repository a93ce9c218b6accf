// The site register: "Ulož" (write beside, read back, replace) and a load, for a
// register of a few dozen sites and for an unusually large one.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "data/SiteRegister.h"
#include "support/RecordingMessages.h"

namespace {

std::vector<vkm::SiteRow> Sites(int count) {
    std::vector<vkm::SiteRow> sites;
    for (int i = 0; i < count; ++i) {
        sites.push_back({QStringLiteral("Žďár%1").arg(i), QStringLiteral("Sázava – jez %1").arg(i),
                         "572,30", "1,25", "1000", "-10", "100"});
    }
    return sites;
}

void BM_SaveRegister(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = vkm::SiteRegisterPath(folder.path() + QLatin1Char('/'));
    const auto sites = Sites(static_cast<int>(state.range(0)));
    vkm::test::RecordingMessages messages;
    for (auto _ : state) {
        if (!vkm::SaveSites(path, sites, messages)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveRegister)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LoadRegister(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = vkm::SiteRegisterPath(folder.path() + QLatin1Char('/'));
    vkm::test::RecordingMessages messages;
    vkm::SaveSites(path, Sites(static_cast<int>(state.range(0))), messages);
    for (auto _ : state) benchmark::DoNotOptimize(vkm::LoadSites(path));
}
BENCHMARK(BM_LoadRegister)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
