#pragma once
// A fresh program whose link is open on a simulated logger over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "app/Program.h"
#include "service/GridCells.h"
#include "sim/SimulatedLogger.h"
#include "support/CountingPump.h"
#include "support/RecordingMessages.h"
#include "support/RecordingPanel.h"

namespace vkm::test {

// What "Info" asks after a command: channels, stored count, interval, battery.
inline const sim::Bytes kInfoQueries{'@', 'H', 0x96, 'I'};

// Time-outs shrink to a tenth where a test waits for bytes that never come.
inline constexpr double kFullTimeScale = 1.0;
inline constexpr double kFastTimeScale = 0.1;

class ServiceFixture : public ::testing::Test {
  protected:
    void StartLogger(sim::LoggerConfig config = {}, double timeScale = kFullTimeScale) {
        logger = std::make_unique<sim::SimulatedLogger>(std::move(config));
        program = std::make_unique<Program>(messages, timeScale);
        program->settings.PortName = QString::fromStdString(logger->PortPath());
        program->link.OpenLink(program->settings.PortName);
        ASSERT_EQ(program->link.LinkError(), 0) << program->link.LinkErrorText().toStdString();
    }

    RecordingMessages messages;
    RecordingPanel panel;
    CountingPump pump;
    std::unique_ptr<sim::SimulatedLogger> logger;
    std::unique_ptr<Program> program;
};

// A string grid's texts, column by column.
class MemoryGrid : public GridCells {
  public:
    MemoryGrid(int columns, int rows) : cells(columns, QStringList(rows)) {}
    QString Cell(int column, int row) const override { return cells[column][row]; }
    void SetCell(int column, int row, const QString& text) override { cells[column][row] = text; }

    QList<QStringList> cells;  // [column][row]
};

inline sim::Bytes operator+(sim::Bytes head, const sim::Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace vkm::test
