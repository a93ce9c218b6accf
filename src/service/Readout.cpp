/*
 * Runs the live readout in three stages: a start that checks for channels and prepares the grid,
 * ticks that each fetch one reading per channel, and a stop that drains the link and shows the
 * logger's info. The grid is the only history of readings, and each tick returns the delay its
 * caller should wait before the next.
 */
#include "service/Readout.h"

#include <cstdint>

#include "link/LinkBusy.h"
#include "link/StatusQueries.h"
#include "service/ServiceExchanges.h"

namespace vkm {
namespace {

constexpr std::uint8_t kMeasureCommand = 'B';
constexpr int kByteWaitMs = 1000;
constexpr int kByteReadMs = 100;
constexpr int kDrainWaitMs = 500;
constexpr int kNewestRow = readout::kRows - 1;

const QString kFailedTick = QStringLiteral("=====");

// One byte of the answer; nullopt when it did not come in time.
std::optional<std::uint8_t> AnswerByte(SerialLink& link) {
    return link.AwaitByte(kByteWaitMs, kByteReadMs);
}

void ScrollUp(GridCells& grid, int column) {
    // Rows are copied from the top down, so each is read before it is overwritten. The header
    // stays, and the newest row keeps its old text until the caller replaces it.
    for (int row = 1; row < kNewestRow; ++row)
        grid.SetCell(column, row, grid.Cell(column, row + 1));
}

int VisibleColumns(int channelCount) {
    return std::min(channelCount, readout::kColumns);
}

}  // namespace

bool StartReadout(const LoggerSession& logger, GridCells& grid) {
    QueryChannels(logger.link, logger.status);
    const int channels = logger.status.ChannelCount;
    if (channels == 0) {
        logger.messages.Info(QStringLiteral("Není spojení s VKM"));
        return false;
    }
    // All eight columns are emptied, so an earlier readout with more channels leaves nothing
    // behind.
    for (int column = 0; column < readout::kColumns; ++column) {
        for (int row = 0; row < readout::kRows; ++row) grid.SetCell(column, row, {});
    }
    for (int column = 0; column < VisibleColumns(channels); ++column) {
        grid.SetCell(column, 0, QStringLiteral("K-") + QString::number(column + 1));
    }
    return true;
}

int ReadoutTick(SerialLink& link, int channelCount, GridCells& grid) {
    const LinkBusy busy(link);
    // Late bytes of a tick that failed would otherwise pass for this command's echo.
    link.DiscardPending();
    link.PutByte(kMeasureCommand);
    // The echo of the command carries nothing.
    bool failed = !AnswerByte(link);
    if (!failed) {
        for (int channel = 1; channel <= channelCount; ++channel) {
            const int column = channel - 1;
            const bool visible = column < readout::kColumns;
            if (visible) ScrollUp(grid, column);
            // Once a byte is missing, the later channels' bytes are still awaited.
            const auto low = AnswerByte(link);
            // The low byte comes first; two separate statements keep the reads in that order.
            const auto high = AnswerByte(link);
            failed = failed || !low || !high;
            if (!failed && visible) {
                // The upper four bits are dropped, leaving 0-4095: high 0x3A and low 0x10 give 10
                // * 256 + 16 = 2576.
                grid.SetCell(column, kNewestRow, QString::number((*high & 0x0F) * 256 + *low));
            }
        }
    }
    if (!failed) return readout::kTickMs;
    // The marks also replace readings already stored in this tick, so the newest row never mixes
    // the two.
    for (int column = 0; column < VisibleColumns(channelCount); ++column) {
        grid.SetCell(column, kNewestRow, kFailedTick);
    }
    return readout::kTickAfterFailureMs;
}

void StopReadout(const LoggerSession& logger, StatusPanel& panel, EventPump& pump) {
    const LinkBusy busy(logger.link);
    DrainInput(logger.link, kDrainWaitMs);
    ShowInfo(logger, panel, pump);
}

}  // namespace vkm
