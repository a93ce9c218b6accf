// The main of the benchmarks that run on Qt: the application object for the run, then
// every benchmark asked for. With VKM_BENCH_WINDOWS the benchmarks draw windows, offscreen
// unless a platform is named.
#include <benchmark/benchmark.h>

#ifdef VKM_BENCH_WINDOWS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef VKM_BENCH_WINDOWS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchApplication application(argc, argv);
    // The program's own name, so that its per-user folders are the program's.
    QCoreApplication::setApplicationName(QStringLiteral("vkm"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
