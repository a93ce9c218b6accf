#pragma once
// The main window offscreen on a simulated logger, with a program folder of its own, a
// site register written field by field, and readers for the files an export writes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/Program.h"
#include "dbf/Cp1250.h"
#include "dbf/TqdDBF.h"
#include "sim/SimulatedLogger.h"
#include "support/FileReaders.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"

namespace vkm::test {

// A missing byte costs 1 s instead of 2 s; far above the simulator's delays, also when the
// logger's thread waits for its turn on a busy machine.
inline constexpr double kDataTimeScale = 0.5;

// The seven fields of a register record as stored texts, numbers too (so a test can
// store "245,50").
using RegisterRecord = std::array<std::string, 7>;

class DataFixture : public ::testing::Test {
  protected:
    DataFixture() {
        program.now = [this] { return now; };
        program.archive.Folder = PathOf(QStringLiteral("archiv/"));
    }

    QString ProgramDir() const { return dir.path() + u'/'; }
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // The logger on a pseudo-terminal and the main window on its port, format as given.
    TForm1& Start(sim::LoggerConfig config, bool dbfFormat = false) {
        form.reset();
        logger = std::make_unique<sim::SimulatedLogger>(std::move(config));
        QFile settings(PathOf(QStringLiteral("VKM.set")));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QByteArray::fromStdString(logger->PortPath()) +
                       (dbfFormat ? "\r\n1\r\n" : "\r\n2\r\n"));
        settings.close();
        form = std::make_unique<TForm1>(program, ProgramDir());
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_EQ(program.link.LinkError(), 0) << program.link.LinkErrorText().toStdString();
        return *form;
    }

    void WriteRegister(const std::vector<RegisterRecord>& records) {
        static const char* const names[] = {"OBJEKT", "POPIS", "MNM", "HLZAP", "1M", "T0", "T10"};
        static const std::uint8_t lengths[] = {8, 22, 10, 10, 10, 10, 10};
        dbf::TqdDBF table;
        for (std::uint8_t i = 0; i < 7; ++i) {
            table.DefineField(i + 1, names[i], i < 2 ? 'C' : 'F', lengths[i], i < 2 ? 0 : 4, "",
                              dbf::TFieldReq::dbfDuplicates, dbf::TSortByIndex::dbfAscending);
        }
        const std::string path = PathOf(QStringLiteral("VKM.DBF")).toStdString();
        table.CreateTable(path, 80, 7);
        table.SetFileName(path);
        ASSERT_TRUE(table.Open());
        for (const RegisterRecord& record : records) {
            for (std::size_t i = 0; i < 7; ++i)
                table.SetField(names[i], text::Utf8ToCp1250(record[i]));
            table.Append();
        }
        table.Close();
    }

    // Waits until the history has stored in the background what the window handed it.
    void SettleHistory() {
        while (!program.history.Idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Clicks the list entry `row` as the user does.
    void ClickSite(int row) {
        QListWidget& list = *form->ListBox1;
        const QRect place = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place.center());
    }

    QTemporaryDir dir;
    RecordingMessages messages;
    Program program{messages, kDataTimeScale};
    QDateTime now{QDate(2024, 3, 7), QTime(9, 5, 17)};
    std::unique_ptr<sim::SimulatedLogger> logger;
    std::unique_ptr<TForm1> form;
};

}  // namespace vkm::test
