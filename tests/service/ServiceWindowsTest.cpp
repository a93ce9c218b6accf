// The main window's setting menus, "Vymaž" and "Odměr", and the calibration window, driven
// as the user drives them against the simulated logger.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStyle>
#include <utility>

#include "ServiceFixture.h"
#include "data/DataFixture.h"
#include "service/CalibrationForm.h"

namespace vkm::test {
namespace {

class ServiceWindowsTest : public DataFixture {
  protected:
    // Takes the row first, as QTableWidget does, while GridCells takes the column first. A cell
    // that was never filled has no item and reads as an empty text.
    QString GridText(const QTableWidget& grid, int row, int column) const {
        const QTableWidgetItem* item = grid.item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(ServiceWindowsTest, EveryMenuItemSendsItsCommand) {
    // Pointers to members let the table name the menu items before a window exists; each is bound
    // to the window inside the loop.
    const struct {
        QAction* const TForm1::*item;
        std::uint8_t command;
        const char* intervalText;
    } cases[] = {
        {&TForm1::N11, 'X', "10 min"},     {&TForm1::N21, 'Y', "10 min"},
        {&TForm1::N60min1, 'o', "60 min"}, {&TForm1::N30min1, 'n', "30 min"},
        {&TForm1::N10min1, 'm', "10 min"}, {&TForm1::N5min1, 'l', "5 min"},
        {&TForm1::N2min1, 'k', "2 min"},   {&TForm1::N1min1, 'j', "1 min"},
        {&TForm1::N30sec1, 'i', "30 sec"}, {&TForm1::N10sec1, 'h', "10 sec"},
    };
    sim::LoggerConfig config;
    // Type 1 gets the bare command byte, so the expected bytes need no phase and do not depend on
    // the time of day.
    config.type = 1;
    TForm1& window = Start(config);
    for (const auto& c : cases) {
        logger->ClearLogs();
        (window.*c.item)->trigger();
        // '@' and 'H' come first because the command goes out only to a logger that answers and is
        // empty; the queries after it refresh the labels.
        EXPECT_EQ(logger->Received(), (sim::Bytes{'@', 'H', c.command} + kInfoQueries))
            << (window.*c.item)->text().toStdString();
        // The two channel commands leave the interval at 10 min; from 'o' on each item shows the
        // interval it has just set.
        EXPECT_EQ(window.Label4->text(), QStringLiteral(" Interval měření  : ") + c.intervalText);
    }
    // 'X' sets one channel, 'Y' right after it sets two, and the interval commands leave that
    // count alone.
    EXPECT_EQ(window.Label2->text(), QStringLiteral(" Počet kanálů     : 2"));
    EXPECT_TRUE(messages.infos.isEmpty());
}

TEST_F(ServiceWindowsTest, EraseAfterYesEmptiesTheLogger) {
    sim::LoggerConfig config;
    config.readings.assign(8, 100);
    TForm1& window = Start(config);
    logger->ClearLogs();
    messages.confirmAnswers = {true};
    QTest::mouseClick(window.EraseButon, Qt::LeftButton);
    // Unlike a setting command, the erase byte goes out without '@' and 'H' ahead of it; the
    // user's yes is the only condition.
    EXPECT_EQ(logger->Received(), (sim::Bytes{0xAC} + kInfoQueries));
    EXPECT_EQ(window.Label3->text(), QStringLiteral(" Počet odměrů     : 0"));
}

TEST_F(ServiceWindowsTest, ReadoutRunsUntilStop) {
    sim::LoggerConfig config;
    config.liveReadings = {0x234, 0x1FFF};
    TForm1& window = Start(config);
    QTest::mouseClick(window.PmptBtn, Qt::LeftButton);

    EXPECT_EQ(window.PmptBtn->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(window.StringGrid1->isVisible());
    for (QPushButton* button : {window.InfoButon, window.PrenosButon, window.EraseButon}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_EQ(GridText(*window.StringGrid1, 0, 0), QStringLiteral("K-1"));
    EXPECT_EQ(GridText(*window.StringGrid1, 0, 1), QStringLiteral("K-2"));
    // The logger has two channels here, so the third header stays empty.
    EXPECT_EQ(GridText(*window.StringGrid1, 0, 2), QString());
    EXPECT_EQ(program.status.ChannelCount, 2);
    EXPECT_EQ(program.download.Value().DataChannelCount, 0);  // the readout is no download
    EXPECT_EQ(window.Timer1->interval(), 1000);

    // The timer fires only while an event loop runs, which qWaitFor provides; ten seconds leave
    // ample room for the first tick after one second.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !GridText(*window.StringGrid1, 8, 1).isEmpty(); }, 10000));
    EXPECT_EQ(GridText(*window.StringGrid1, 8, 0), QStringLiteral("564"));
    EXPECT_EQ(GridText(*window.StringGrid1, 8, 1), QStringLiteral("4095"));

    QTest::mouseClick(window.PmptBtn, Qt::LeftButton);
    EXPECT_EQ(window.PmptBtn->text(), QStringLiteral("Odměr"));
    EXPECT_FALSE(window.StringGrid1->isVisible());
    EXPECT_FALSE(window.Timer1->isActive());
    for (QPushButton* button : {window.InfoButon, window.PrenosButon, window.EraseButon}) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_EQ(window.Label2->text(), QStringLiteral(" Počet kanálů     : 2"));
    EXPECT_EQ(GridText(*window.StringGrid1, 8, 0), QStringLiteral("564"));  // kept until a start
}

// A click on "Stop" that reaches the window while a tick waits on the logger is handled
// once the tick's work is done, and leaves the button released.
TEST_F(ServiceWindowsTest, StopClickedDuringATickStopsAfterIt) {
    sim::LoggerConfig config;
    config.liveReadings = {0x234, 0x1FFF};
    TForm1& window = Start(config);
    QTest::mouseClick(window.PmptBtn, Qt::LeftButton);
    ASSERT_EQ(window.PmptBtn->text(), QStringLiteral("Stop"));
    window.Timer1->stop();  // the test runs the tick itself

    QPushButton* button = window.PmptBtn;
    const QPoint centre = button->rect().center();
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        // Posted events stay queued until an event loop runs, whereas QTest::mouseClick would
        // deliver them at once, before the tick. Qt takes ownership of a posted event, so it must
        // come from new. The release names the left button as its cause but no button as still
        // held.
        QCoreApplication::postEvent(
            button, new QMouseEvent(type, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                                    Qt::LeftButton, buttons, Qt::NoModifier));
    }
    window.Timer1Timer();
    // The second channel's reading is there, so the click did not cut the tick short.
    EXPECT_EQ(GridText(*window.StringGrid1, 8, 1), QStringLiteral("4095"));

    // The stop may take effect only after Timer1Timer has returned, so the caption is waited for
    // and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->text() == QStringLiteral("Odměr"); }));
    EXPECT_FALSE(window.StringGrid1->isVisible());
    // A press whose release got lost would leave the button drawn as held down.
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(window.Label2->text(), QStringLiteral(" Počet kanálů     : 2"));
}

// Every column shows "=====" and a four-digit reading whole in the font the grid really
// uses, and every column lies inside the grid and the grid inside the window.
TEST_F(ServiceWindowsTest, ReadoutColumnsFitTheirTextInTheFontInUse) {
    TForm1& window = Start({});
    const QTableWidget& grid = *window.StringGrid1;
    const QFontMetrics metrics(grid.font());
    // Qt's item views keep this margin plus one pixel free on each side of a cell's text.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    int columnsWidth = 0;
    for (int column = 0; column < grid.columnCount(); ++column) {
        for (const QString& text : {QStringLiteral("====="), QStringLiteral("4095")}) {
            // The last pixel is for the grid line. A text 30 pixels wide with a margin of 3 needs
            // 30 + 6 + 1 = 37; in a narrower column it would be shortened with an ellipsis.
            EXPECT_LE(metrics.horizontalAdvance(text) + 2 * margin + 1, grid.columnWidth(column))
                << "column " << column << ": " << text.toStdString();
        }
        columnsWidth += grid.columnWidth(column);
    }
    // The frame takes its width on both sides, and columns wider than the rest would bring up a
    // scroll bar.
    EXPECT_LE(columnsWidth, grid.width() - 2 * grid.frameWidth());
    EXPECT_GE(grid.x(), 0);
    EXPECT_LE(grid.x() + grid.width(), window.centralWidget()->width());
}

TEST_F(ServiceWindowsTest, ReadoutWithoutLoggerDoesNotStart) {
    sim::LoggerConfig config;
    config.faults.silent = true;
    TForm1& window = Start(config);
    QTest::mouseClick(window.PmptBtn, Qt::LeftButton);
    EXPECT_EQ(messages.infos, QStringList{QStringLiteral("Není spojení s VKM")});
    // After the message the window has to look as it did before the click: old caption, hidden
    // grid, stopped timer and usable buttons.
    EXPECT_EQ(window.PmptBtn->text(), QStringLiteral("Odměr"));
    EXPECT_FALSE(window.StringGrid1->isVisible());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_TRUE(window.InfoButon->isEnabled());
}

TEST_F(ServiceWindowsTest, CalibrationOpensOnlyForType2) {
    for (const int type : {1, 2}) {
        sim::LoggerConfig config;
        config.type = type;
        TForm1& window = Start(config);
        // The form lives for one turn of the loop, so each turn has to register its own with the
        // window.
        TForm5 form5(program.link, &window);
        window.SetCalibrationWindow(&form5);
        window.Kalibrace1->trigger();
        // For type 1 the menu item does nothing visible: no window opens and no message appears.
        EXPECT_EQ(form5.isVisible(), type == 2) << "type " << type;
        EXPECT_TRUE(messages.infos.isEmpty());
    }
}

// The calibration grid's rows follow a drag of their lower border at the channel names; a
// drag in the numbers does not resize.
TEST_F(ServiceWindowsTest, CalibrationRowsResizeByDraggingTheirBorder) {
    const struct {
        int column;
        int grownBy;
    } cases[] = {{0, 12}, {1, 0}};
    for (const auto& c : cases) {
        // A new form for each case starts again from the default row heights, so the first drag
        // cannot affect the second.
        TForm5 form5(program.link);
        form5.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form5));
        QTableWidget& grid = *form5.StringGrid1;
        QWidget* viewport = grid.viewport();
        const int height = grid.rowHeight(1);
        // The middle of the column keeps the press away from the borders between columns, and the
        // lower edge of row 1 is the border to be dragged.
        const int x = grid.columnViewportPosition(c.column) + grid.columnWidth(c.column) / 2;
        const QPoint border(x, grid.rowViewportPosition(1) + height);
        QTest::mousePress(viewport, Qt::LeftButton, {}, border);
        QTest::mouseMove(viewport, border + QPoint(0, 12));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, border + QPoint(0, 12));
        // In column 0 the row grows by the 12 pixels of the drag, for example from 30 to 42; in
        // column 1 the same drag changes nothing.
        EXPECT_EQ(grid.rowHeight(1), height + c.grownBy) << "column " << c.column;
        EXPECT_EQ(grid.rowHeight(2), height);
    }
}

// "Get Call" fills the grid, "Set Call" writes the edited numbers; both under the wait cursor.
TEST_F(ServiceWindowsTest, CalibrationReadEditWrite) {
    sim::LoggerConfig config;
    config.ranges = {4095, 1, 2, 3, 4, 5, 6, 7};
    config.offsets = {12, 0, 0, 0, 0, 0, 0, 65535};
    TForm1& window = Start(config);
    TForm5 form5(program.link, &window);
    window.SetCalibrationWindow(&form5);
    window.Kalibrace1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form5));
    EXPECT_EQ(GridText(*form5.StringGrid1, 0, 1), QStringLiteral("Rozsah"));
    EXPECT_EQ(GridText(*form5.StringGrid1, 0, 2), QStringLiteral("Posun"));
    EXPECT_EQ(GridText(*form5.StringGrid1, 8, 0), QStringLiteral("Kanál 8"));

    // The cursor as each exchange lets go of the link.
    std::vector<Qt::CursorShape> cursors;
    // A lambda connected without a receiver runs directly when the signal is emitted, so it sees
    // the cursor of that very moment. No override cursor is recorded as an arrow.
    QObject::connect(&program.link, &SerialLink::BecameIdle, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    QTest::mouseClick(form5.Button1, Qt::LeftButton);
    EXPECT_EQ(GridText(*form5.StringGrid1, 1, 1), QStringLiteral("4095"));
    // Numbers are padded with blanks to four places, while a five-digit one is shown whole.
    EXPECT_EQ(GridText(*form5.StringGrid1, 1, 2), QStringLiteral("  12"));
    EXPECT_EQ(GridText(*form5.StringGrid1, 8, 2), QStringLiteral("65535"));

    form5.StringGrid1->item(2, 1)->setText(QStringLiteral("5000"));
    logger->ClearLogs();
    QTest::mouseClick(form5.Button2, Qt::LeftButton);
    // Eight ranges and eight offsets are sixteen numbers, which makes four bytes for each.
    EXPECT_EQ(logger->Received().size(), 64u);
    const sim::LoggerConfig stored = logger->Snapshot();
    // Only the low twelve bits travel: 5000 - 4096 = 904. In the same way the offset 65535 comes
    // back as 4095, although nobody edited it.
    EXPECT_EQ(stored.ranges, (std::array<std::uint16_t, 8>{4095, 904, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(stored.offsets, (std::array<std::uint16_t, 8>{12, 0, 0, 0, 0, 0, 0, 4095}));

    // One entry for each button: the wait cursor must still be set when the exchange lets go of
    // the link.
    EXPECT_EQ(cursors, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    // Override cursors are stacked, so null here means that every one set has also been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vkm::test
