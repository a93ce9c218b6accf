// Programs that store downloads into one new SQLite file at the same moment, as several
// runs of vkm-cli (or the program beside a script) do: each one's downloads get in.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "data/DownloadArchive.h"
#include "history/HistoryStore.h"
#include "support/ScopedTimeZone.h"
#include "tests/history/Downloads.h"

namespace vkm::test {
namespace {

// Writes twelve archive copies, each of a download starting a day after the one before, and starts
// one command-line import per copy into the same SQLite path, where no file exists yet. Only after
// the last process is started does it wait for them in turn and check their exit codes. It then
// opens the file itself and imports each download again to see that it is already there.
TEST(SqliteConcurrencyTest, ProgramsOpeningANewFileAtOnceAllStoreTheirDownloads) {
    constexpr int kPrograms = 12;
    ScopedTimeZone zone("Europe/Prague");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("historie.sqlite"));
    std::vector<std::unique_ptr<DownloadStore>> downloads;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int p = 0; p < kPrograms; ++p) {
        downloads.push_back(MakeDownload(kMonday + p * 86400, 500, 600));
        const ArchiveCopy copy = WriteArchiveCopy(
            folder.filePath(QStringLiteral("archiv%1/").arg(p)), *downloads.back());
        ASSERT_FALSE(copy.Path.isEmpty()) << copy.Error.toStdString();
        auto program = std::make_unique<QProcess>();
        program->setProcessChannelMode(QProcess::MergedChannels);
        // start() does not wait for the process to end, so the imports overlap; waiting inside
        // this loop would run them one after another.
        program->start(QStringLiteral(VKM_CLI_COMMAND),
                       {QStringLiteral("history"), QStringLiteral("import"), QStringLiteral("--db"),
                        file, copy.Path});
        programs.push_back(std::move(program));
    }
    for (const auto& program : programs) {
        ASSERT_TRUE(program->waitForFinished(300'000));
        EXPECT_EQ(program->exitCode(), 0) << program->readAll().toStdString();
    }

    HistoryTarget target;
    target.sqlitePath = file;
    HistoryStore history(target);
    ASSERT_TRUE(history.IsOpen()) << history.Error().toStdString();
    for (const auto& download : downloads) {
        // A repeated import serves as the lookup: a non-zero id with added false means one of the
        // processes had stored this download.
        const ImportResult again = history.Import(*download, {});
        EXPECT_NE(again.downloadId, 0) << again.error.toStdString();
        EXPECT_FALSE(again.added);
    }
}

}  // namespace
}  // namespace vkm::test
