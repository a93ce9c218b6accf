// The main window: start-up from the settings files, the settings written at the end,
// the panel, the format buttons, the menus and the form's layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "app/MainForm.h"
#include "app/MainFormStatusPanel.h"
#include "app/Program.h"
#include "sim/SimulatedLogger.h"
#include "support/FileSizeLimit.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

// Runs the real main form against a temporary program folder and checks what the user would see
// and what lands on disk. A test writes the files it needs, calls Start to build the form, drives
// its widgets directly, and calls End where it wants the form destroyed, because the settings are
// written and the link closed at that point. Messages are collected in a recorder instead of being
// shown, and a simulated logger stands in for the device on the configured port. Tests that need
// no logger configure the port name below, which cannot be opened.
const QByteArray kMissingPort = "/dev/vkm-test-no-such-port";

// Members are destroyed in reverse order, so a form that a test leaves running goes first and can
// still write its settings through the program, the message recorder and the folder. Moving form_
// above the others would break that.
class MainFormTest : public ::testing::Test {
  protected:
    // The trailing slash belongs to the value: file names are appended to it directly, here and in
    // the tests.
    QString ProgramDir() const { return dir_.path() + u'/'; }
    QString SettingsPath() const { return ProgramDir() + "VKM.set"; }

    // A failed ASSERT leaves only this helper, not the calling test. The test is marked as failed
    // but runs on with a missing or incomplete file.
    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(ProgramDir() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void WriteSettings(const QByteArray& bytes) { WriteFile("VKM.set", bytes); }
    // The marker text keeps an absent or unreadable file apart from an empty one, which gives an
    // empty array.
    QByteArray SettingsBytes() const {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The new form is built before the assignment releases the old one. Call End before a second
    // Start, or the old form writes its settings after the new one has already read them.
    TForm1& Start() {
        form_ = std::make_unique<TForm1>(program_, ProgramDir());
        return *form_;
    }
    void End() { form_.reset(); }

    QTemporaryDir dir_;
    test::RecordingMessages messages_;
    Program program_{messages_};
    std::unique_ptr<TForm1> form_;
};

// The first line of the file is the port and the second the format, where exactly "1" selects DBF
// (RB1) and the other second lines tried here select ODB (RB2). A missing or empty file gives
// Com1, but a blank first line is kept as an empty port name. "1 " with a trailing space is not
// "1", so "Com5\r\n1 \r\n" comes back as "Com5\r\n2\r\n". Byte 0xE8 is shown as U+010D, as in
// Windows-1250, and is written back as the same byte, while a third line is dropped.
TEST_F(MainFormTest, SettingsFileSetsCaptionAndFormatAndIsRewrittenAtTheEnd) {
    struct Case {
        std::optional<QByteArray> file;
        const char* caption;
        bool dbf;
        QByteArray writtenAtEnd;
    };
    const Case cases[] = {
        {std::nullopt, "VKM na Com1", false, "Com1\r\n2\r\n"},
        {"Com5", "VKM na Com5", false, "Com5\r\n2\r\n"},
        {"", "VKM na Com1", false, "Com1\r\n2\r\n"},
        {"\r\n1\r\n", "VKM na ", true, "\r\n1\r\n"},
        {"Com5\r\n1 \r\n", "VKM na Com5", false, "Com5\r\n2\r\n"},
        {"Com5\r\n1", "VKM na Com5", true, "Com5\r\n1\r\n"},
        {"Com\xe8\r\n1\r\nthird\r\n", "VKM na Com\u010d", true, "Com\xe8\r\n1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("<no file>").toStdString());
        // The form of the previous round has written a file when it ended, so a row without a file
        // needs it removed first.
        QFile::remove(SettingsPath());
        if (c.file) WriteSettings(*c.file);
        // The program object outlives the rounds. A value other than 0 put in beforehand proves
        // that starting the form resets the type.
        program_.status.LoggerType = 2;

        TForm1& form = Start();
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form.RB1->isChecked(), c.dbf);
        EXPECT_EQ(form.RB2->isChecked(), !c.dbf);
        EXPECT_EQ(program_.status.LoggerType, 0);
        EXPECT_EQ(program_.settings.ProgramDir, ProgramDir());
        End();
        EXPECT_EQ(SettingsBytes(), c.writtenAtEnd);
    }
    EXPECT_TRUE(messages_.errors.isEmpty());
    EXPECT_TRUE(messages_.infos.isEmpty());
}

// A directory under the settings file's name makes both the read and the write fail. The failed
// read is silent and gives the defaults; only the write at the end is reported.
TEST_F(MainFormTest, UnreadableSettingsFileStartsWithDefaultsAndReportsTheFailedWrite) {
    ASSERT_TRUE(QDir(ProgramDir()).mkdir("VKM.set"));  // exists, but no file to read
    TForm1& form = Start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VKM na Com1"));
    EXPECT_TRUE(form.RB2->isChecked());
    EXPECT_TRUE(messages_.errors.isEmpty());
    End();
    ASSERT_EQ(messages_.errors.size(), 1);
    // Only the path at the start is compared, because the rest of the message depends on the
    // system.
    EXPECT_TRUE(messages_.errors[0].startsWith(QDir::toNativeSeparators(SettingsPath())));
    EXPECT_TRUE(QFileInfo(SettingsPath()).isDir());
}

// The old file holds format 1 and the form is switched to 2 before it ends, so finding the old
// bytes afterwards proves that the failed write neither replaced nor shortened the file.
TEST_F(MainFormTest, FailedWriteAtTheEndKeepsTheOldFileAndShowsTheSystemError) {
    WriteSettings("Com7\r\n1\r\n");
    Start().RB2->setChecked(true);
    {
        // The new text "Com7\r\n2\r\n" has 9 bytes and cannot fit into 4, so the write fails with
        // EFBIG. The block lifts the limit before the results are checked.
        test::FileSizeLimit limit(4);
        End();
    }
    ASSERT_EQ(messages_.errors.size(), 1);
    EXPECT_EQ(messages_.errors[0], QDir::toNativeSeparators(SettingsPath()) + ": " +
                                       QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(SettingsBytes(), QByteArray("Com7\r\n1\r\n"));
}

TEST_F(MainFormTest, LinkOpensOnTheConfiguredPortAndClosesAtTheEnd) {
    sim::SimulatedLogger logger;
    WriteSettings(QByteArray::fromStdString(logger.PortPath()) + "\r\n2\r\n");
    Start();
    EXPECT_TRUE(program_.link.IsOpen());
    End();
    // The link belongs to the program, not to the form, so it can still be asked after the form is
    // gone.
    EXPECT_FALSE(program_.link.IsOpen());

    WriteSettings("\r\n");  // an empty port name opens nothing, and says nothing
    Start();
    EXPECT_FALSE(program_.link.IsOpen());
    EXPECT_TRUE(messages_.infos.isEmpty());
    EXPECT_TRUE(messages_.errors.isEmpty());
}

// The readings shown are per channel: a count of 16 over 2 channels gives 8. The interval code and
// the raw battery value must arrive as "10 min" and "3.60 V".
TEST_F(MainFormTest, InfoButtonFillsThePanelFromTheLogger) {
    sim::SimulatedLogger logger;
    logger.Configure([](sim::LoggerConfig& c) {
        c.channels = 2;
        c.countOverride = 16;
        c.intervalCode = 0xB5;
        c.battery = sim::BatteryBytes(sim::kBatteryRaw3V6);
    });
    WriteSettings(QByteArray::fromStdString(logger.PortPath()));
    TForm1& form = Start();
    // This label is not one of the four lines filled below. Old text in it shows that the button
    // clears it as well.
    form.Label1->setText("stale");

    QTest::mouseClick(form.InfoButon, Qt::LeftButton);

    EXPECT_EQ(form.Label2->text(), QStringLiteral(" Počet kanálů     : 2"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral(" Počet odměrů     : 8"));
    EXPECT_EQ(form.Label4->text(), QStringLiteral(" Interval měření  : 10 min"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral(" Napětí baterie   : 3.60 V"));
    EXPECT_EQ(form.Label1->text(), QString());
    // The bytes received are compared in full and in order, so a repeated, additional or reordered
    // request fails the test even when the panel looks right.
    EXPECT_EQ(logger.Received(), (sim::Bytes{'@', 'H', 0x96, 'I'}));
    EXPECT_TRUE(messages_.infos.isEmpty());
}

TEST_F(MainFormTest, InfoWithoutLoggerSaysSoAndLeavesThePanelEmpty) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    MainFormStatusPanel(form).ShowLine(0, "old line");
    QTest::mouseClick(form.InfoButon, Qt::LeftButton);
    EXPECT_EQ(messages_.infos, QStringList{"Není spojení s VKM"});
    EXPECT_EQ(form.Label2->text(), QString());
}

// The marker counts by its presence, since the file is empty. It is looked up when a form starts,
// hence the second Start after the file is made.
TEST_F(MainFormTest, ServiceMenuOnlyWithTheMarkerFile) {
    EXPECT_FALSE(Start().Servis1->menuAction()->isVisible());
    EXPECT_FALSE(program_.settings.ServiceMode);
    End();
    WriteFile("VKMServis.set", "");
    EXPECT_TRUE(Start().Servis1->menuAction()->isVisible());
    EXPECT_TRUE(program_.settings.ServiceMode);
}

// On a file system that tells letter case apart, the form must find both files under the names
// they have and write back to the same settings file.
TEST_F(MainFormTest, SettingsAndMarkerBroughtFromWindowsInOtherLetterCase) {
    WriteFile("Vkm.set", "Com5\r\n1\r\n");
    WriteFile("vkmservis.SET", "");
    TForm1& form = Start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VKM na Com5"));
    EXPECT_TRUE(form.RB1->isChecked());
    EXPECT_TRUE(program_.settings.ServiceMode);
    form.RB2->setChecked(true);
    End();
    // SettingsBytes would look for "VKM.set", which is a different name here, so the file is
    // opened under its own spelling.
    QFile rewritten(ProgramDir() + "Vkm.set");
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_EQ(rewritten.readAll(), QByteArray("Com5\r\n2\r\n"));
    EXPECT_EQ(QDir(ProgramDir()).entryList(QDir::Files),
              QStringList({"Vkm.set", "vkmservis.SET"}));  // no second settings file
}

TEST_F(MainFormTest, ReturningToTheWindowEmptiesThePanel) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.show();
    QWidget portWindow;
    portWindow.show();
    // The form must first lose activation to another window; without that there is no return for
    // it to react to.
    portWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&portWindow));
    for (int line = 0; line < 4; ++line)
        MainFormStatusPanel(form).ShowLine(line, QStringLiteral("line %1").arg(line));
    form.Label1->setText("label");

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The panel may be emptied a little after the window becomes active, so the test waits for the
    // text to go instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Label2->text().isEmpty(); }));

    for (QLabel* label : {form.Label2, form.Label3, form.Label4, form.Label5, form.Label1}) {
        EXPECT_EQ(label->text(), QString()) << label->objectName().toStdString();
    }
}

// A click on "Info" in the window the user comes back to: the return empties the panel
// before "Info" fills it, however late the window system reports the return.
TEST_F(MainFormTest, ReturningWithAClickOnInfoKeepsTheNewLines) {
    sim::SimulatedLogger logger;
    WriteSettings(QByteArray::fromStdString(logger.PortPath()));
    TForm1& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget registerWindow;
    registerWindow.show();
    registerWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&registerWindow));

    form.activateWindow();
    // The click follows without waiting for the activation, so the return may still be unreported
    // when the button is pressed.
    QTest::mouseClick(form.InfoButon, Qt::LeftButton);
    ASSERT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
    // Lets a late report of the return be handled now. If that emptied the panel again, the checks
    // below would find the labels blank.
    QCoreApplication::processEvents();

    EXPECT_EQ(form.Label2->text(), QStringLiteral(" Počet kanálů     : 2"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral(" Napětí baterie   : 3.60 V"));
}

// A box a handler opens and a menu of the window's own belong to the window: closing
// them over it is no return.
TEST_F(MainFormTest, ABoxOrAMenuClosingOverTheWindowKeepsThePanel) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Work left over from the first activation has to finish here, or it could empty the panel
    // after a case has written its line.
    QCoreApplication::processEvents();
    // Polls for the focus as the window system reports it. The window handle is fetched anew at
    // each poll, because it may not exist until the window has been shown.
    const auto hasFocus = [](QWidget* window) {
        return QTest::qWaitFor(
            [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    };
    const struct {
        const char* name;
        std::function<void()> openAndClose;
    } cases[] = {
        {"box",
         [&] {
             QMessageBox box(QMessageBox::NoIcon, QStringLiteral("VKM"), QStringLiteral("!"),
                             QMessageBox::Ok, &form);
             // exec blocks in its own event loop, so the box has to be closed from a timer. The
             // timer repeats until the box really has the focus; closing it earlier could mean
             // that the form never lost the focus, and the case would prove nothing.
             QTimer answer;
             QObject::connect(&answer, &QTimer::timeout, &box, [&] {
                 if (QGuiApplication::focusWindow() == box.windowHandle()) {
                     box.done(QMessageBox::Ok);
                 }
             });
             answer.start(1);
             box.exec();
         }},
        {"menu",
         [&] {
             form.Nastaven1->popup(form.pos());
             // A failure here leaves only the lambda, and the loop continues with its own checks.
             // The wait makes sure the menu took the focus before it is hidden.
             ASSERT_TRUE(hasFocus(form.Nastaven1));
             form.Nastaven1->hide();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainFormStatusPanel(form).ShowLine(0, QStringLiteral("line 0"));
        c.openAndClose();
        form.activateWindow();
        ASSERT_TRUE(hasFocus(&form));
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Label2->text(), QStringLiteral("line 0"));
    }
}

// Choosing DBF drops the chosen site and disables UloBtn; choosing ODB enables it again even with
// no site selected. The last click returns to DBF, so the file written at the end must hold "1".
TEST_F(MainFormTest, FormatButtons) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    // As after a download: list and format choice usable, a site chosen, "Ulož" ready.
    for (QWidget* control : {static_cast<QWidget*>(form.ListBox1), static_cast<QWidget*>(form.RB1),
                             static_cast<QWidget*>(form.RB2)}) {
        // These controls start disabled, and a click on a disabled button would do nothing.
        control->setEnabled(true);
    }
    form.ListBox1->addItems({"Brno", "Žďár n. S."});
    form.ListBox1->setCurrentRow(1);
    form.UloBtn->setEnabled(true);

    QTest::mouseClick(form.RB1, Qt::LeftButton);
    EXPECT_TRUE(form.RB1->isChecked());
    EXPECT_FALSE(form.UloBtn->isEnabled());
    EXPECT_EQ(form.ListBox1->currentRow(), -1);
    EXPECT_TRUE(form.ListBox1->selectedItems().isEmpty());

    QTest::mouseClick(form.RB2, Qt::LeftButton);
    EXPECT_TRUE(form.UloBtn->isEnabled());

    QTest::mouseClick(form.RB1, Qt::LeftButton);
    End();
    EXPECT_EQ(SettingsBytes(), kMissingPort + "\r\n1\r\n");
}

TEST_F(MainFormTest, MenuItemsShowTheirWindowsModeless) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.Port1->trigger();  // no window handed over yet: nothing happens
    QWidget registerWindow, portWindow;
    // The windows are disabled beforehand so that the checks show the menu items enabling them as
    // well as showing them.
    for (QWidget* window : {&registerWindow, &portWindow}) window->setEnabled(false);
    form.SetRegisterWindow(&registerWindow);
    form.SetPortWindow(&portWindow);

    form.Port1->trigger();
    EXPECT_TRUE(portWindow.isVisible());
    EXPECT_TRUE(portWindow.isEnabled());
    EXPECT_FALSE(registerWindow.isVisible());

    form.VKMDBF->trigger();
    EXPECT_TRUE(registerWindow.isVisible());
    EXPECT_TRUE(registerWindow.isEnabled());
    EXPECT_FALSE(registerWindow.isModal());
}

// The type is asked for at each click and not remembered: two clicks leave two '@' bytes, and the
// change from type 1 to 2 between them takes effect at once. The refused click comes first, while
// the window is still hidden, and it gives no message.
TEST_F(MainFormTest, CalibrationOpensOnlyForLoggersOfType2) {
    sim::SimulatedLogger logger;
    WriteSettings(QByteArray::fromStdString(logger.PortPath()));
    TForm1& form = Start();
    QWidget calibrationWindow;
    form.SetCalibrationWindow(&calibrationWindow);

    logger.Configure([](sim::LoggerConfig& c) { c.type = 1; });
    form.Kalibrace1->trigger();
    EXPECT_FALSE(calibrationWindow.isVisible());

    logger.Configure([](sim::LoggerConfig& c) { c.type = 2; });
    form.Kalibrace1->trigger();
    EXPECT_TRUE(calibrationWindow.isVisible());
    EXPECT_EQ(logger.Received(), (sim::Bytes{'@', '@'}));
    EXPECT_TRUE(messages_.infos.isEmpty());
}

// The form as designed: place, size, caption, hint and state of every control at start.
TEST_F(MainFormTest, ControlsAtStart) {
    struct Control {
        const char* name;
        QRect place;  // an empty size: sized by its text
        const char* caption;
        const char* hint;
        bool enabled;
        bool visible;
    };
    const Control controls[] = {
        {"Label2", {24, 16, 0, 0}, "", "", true, true},
        {"Label3", {24, 40, 0, 0}, "", "", true, true},
        {"Label4", {24, 64, 0, 0}, "", "", true, true},
        {"Label5", {24, 88, 0, 0}, "", "", true, true},
        {"Label1", {72, 64, 0, 0}, "", "", true, true},
        {"StringGrid1", {22, 0, 0, 0}, "", "", true, false},  // its width fits the font in use
        {"Gauge1", {24, 136, 249, 17}, "", "", true, false},
        {"PmptBtn", {24, 168, 75, 25}, "Odměr", "Okamžitý odměr dat v rozsahu 0-4095", true, true},
        {"InfoButon", {112, 168, 75, 25}, "Info", "", true, true},
        {"PrenosButon", {200, 168, 75, 25}, "Přenos", "Přenos dat z VKM", true, true},
        {"ListBox1", {24, 208, 161, 97}, "", "", false, true},
        {"UloBtn", {200, 208, 75, 25}, "Ulož", "Uloží data do souboru", false, true},
        {"Label6", {208, 240, 0, 0}, "DBF", "", false, true},
        {"Label7", {248, 240, 0, 0}, "ODB", "", false, true},
        {"RB1", {208, 256, 17, 17}, "", "", false, true},
        {"RB2", {256, 256, 17, 17}, "", "", false, true},
        {"EraseButon",
         {200, 280, 75, 25},
         "Vymaž",
         "Vymaže data ve vnitřní paměti VKM",
         true,
         true},
    };
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    // A child counts as visible only when its window is shown, so the visibility column needs
    // this.
    form.show();
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = form.centralWidget()->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        // For rows with zero width and height only the position is compared, because the real size
        // depends on the font.
        if (c.place.isEmpty()) {
            EXPECT_EQ(widget->pos(), c.place.topLeft());
        } else {
            EXPECT_EQ(widget->geometry(), c.place);
        }
        // Stays empty for widgets that are neither label nor button, which matches the empty
        // captions in their rows; Qt compares a null and an empty string as equal.
        QString caption;
        if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        EXPECT_EQ(widget->isVisible(), c.visible);
    }
    EXPECT_FALSE(form.RB1->isChecked());
    EXPECT_TRUE(form.RB2->isChecked());
    EXPECT_EQ(form.Gauge1->value(), 0);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 3000);
    EXPECT_EQ(form.SaveDialog1.defaultSuffix, QStringLiteral("dbf"));
}

TEST_F(MainFormTest, WindowFrameFontsAndGrid) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // 299 wide unless a substitute font widened the readout grid (kept 26 from the edge).
    QTableWidget& grid = *form.StringGrid1;
    // With the grid at x 22 and its least width of 251, 22 + 251 + 26 gives exactly 299. A wider
    // grid widens the window by the same amount.
    const int clientWidth = std::max(299, grid.x() + grid.width() + 26);
    EXPECT_EQ(form.centralWidget()->geometry(),
              QRect(QPoint(0, form.menuBar()->height()), QSize(clientWidth, 351)));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // The panel's values line up only when every character of its lines has one width.
    const QFontInfo panelFont(form.Label2->font());
    EXPECT_TRUE(panelFont.bold());
    EXPECT_EQ(panelFont.pointSize(), 10);
    const QFontMetrics metrics(form.Label2->font());
    for (const QChar c :
         QStringLiteral("Počet kanálů odměrů Interval měření Napětí baterie:0123.V")) {
        // Each character is measured against 'W', so a proportional font put in place of the
        // intended one fails at the first narrower letter, and the message names the font.
        EXPECT_EQ(metrics.horizontalAdvance(c), metrics.horizontalAdvance(u'W'))
            << QString(c).toStdString() << " in " << panelFont.family().toStdString();
    }

    EXPECT_EQ(grid.rowCount(), 9);
    EXPECT_EQ(grid.columnCount(), 8);
    // The designed widths, or wider where the font in use needs it (the service tests).
    const int widths[] = {31, 30, 31, 29, 29, 29, 29, 33};
    for (int column = 0; column < 8; ++column) EXPECT_GE(grid.columnWidth(column), widths[column]);
    EXPECT_EQ(grid.pos(), QPoint(22, 0));
    EXPECT_EQ(grid.height(), 161);
    EXPECT_GE(grid.width(), 251);
    EXPECT_EQ(grid.rowHeight(0), 19);
    for (int row = 1; row < 9; ++row) EXPECT_EQ(grid.rowHeight(row), 16);
    // Indexes start at 0, so this is the last cell of the 9 by 8 grid. The next line uses an item
    // without a check of its own.
    ASSERT_NE(grid.item(8, 7), nullptr);
    EXPECT_FALSE(grid.item(0, 0)->flags().testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Stacking follows the order of children: the grid covers the panel and the gauge.
    const QObjectList& stack = form.centralWidget()->children();
    for (QWidget* below : {static_cast<QWidget*>(form.Label2), static_cast<QWidget*>(form.Label5),
                           static_cast<QWidget*>(form.Gauge1)}) {
        EXPECT_LT(stack.indexOf(below), stack.indexOf(&grid)) << below->objectName().toStdString();
    }
}

TEST_F(MainFormTest, MenuHoldsEveryItemInDisplayOrder) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    // "name caption", indented by submenu depth.
    QStringList items;
    // The lambda calls itself for submenus, so it needs a named std::function that it can capture
    // by reference.
    std::function<void(const QList<QAction*>&, const QString&)> walk =
        [&](const QList<QAction*>& actions, const QString& indent) {
            for (QAction* action : actions) {
                QMenu* menu = action->menu();
                // An entry that opens a submenu is listed under the menu's object name, a plain
                // entry under the action's own.
                const QString name = menu ? menu->objectName() : action->objectName();
                items << indent + name + " " + action->text();
                if (menu) walk(menu->actions(), indent + "  ");
            }
        };
    walk(form.menuBar()->actions(), QString());
    EXPECT_EQ(items, (QStringList{
                         "Soubor1 Soubor",
                         "  VKMDBF Databáze VKM",
                         "  OtevritODB1 Otevřít ODB…",
                         "  SlozkaArchivu1 Otevřít složku archivu",
                         "  PriraditKLokalite1 Přiřadit k lokalitě",
                         "Nastaven1 Nastavení",
                         "  Kanly1 Kanály",
                         "    N11 1 kanál",
                         "    N21 2 kanály",
                         "  Interval1 Interval",
                         "    N60min1 60 min",
                         "    N30min1 30 min",
                         "    N10min1 10 min",
                         "    N5min1 5 min",
                         "    N2min1 2 min",
                         "    N1min1 1 min",
                         "    N30sec1 30 sec",
                         "    N10sec1 10 sec",
                         "  Port1 Port",
                         "  NastaveniHistorie1 Historie…",
                         "Servis1 Servis",
                         "  Kalibrace1 Kalibrace",
                         "  FullMem1 FullMem",
                         "Graf1 Graf",
                         "Historie1 Historie",
                     }));
}

// A technician used to Windows presses Enter on the button that has the focus.
TEST_F(MainFormTest, EnterOnAFocusedButtonClicksIt) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Return on the main keyboard and Enter on the keypad are different keys in Qt, and the latter
    // carries the keypad modifier.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        // With no logger, one click gives one message. Clearing the list first makes each key
        // prove exactly one click of its own.
        messages_.infos.clear();
        form.InfoButon->setFocus();
        QTest::keyClick(form.InfoButon, k.key, k.modifiers);
        EXPECT_EQ(messages_.infos, QStringList{"Není spojení s VKM"}) << "key " << k.key;
    }
}

TEST_F(MainFormTest, TabEntersTheFormatButtonsAtTheCheckedOne) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.RB1->setEnabled(true);  // as after a download
    form.RB2->setEnabled(true);
    // Visiting RB2, RB1 and RB2 again shows that the entry point follows the checked button in
    // both directions and is not fixed by the first round.
    for (QRadioButton* checked : {form.RB2, form.RB1, form.RB2}) {
        SCOPED_TRACE(checked->objectName().toStdString());
        checked->setChecked(true);
        form.InfoButon->setFocus();
        QTest::keyClick(form.InfoButon, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), checked);
        QTest::keyClick(checked, Qt::Key_Tab);  // out of the group, past the other button
        EXPECT_EQ(QApplication::focusWidget(), form.PrenosButon);
        // Going backwards must also land on the checked button, not simply on the nearest one in
        // the group.
        QTest::keyClick(form.PrenosButon, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), checked);
    }
    // The arrow keys move within the group and check the button they reach.
    form.RB2->setFocus();
    QTest::keyClick(form.RB2, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), form.RB1);
    EXPECT_TRUE(form.RB1->isChecked());
}

// The focus chain is a ring that also holds widgets not listed here, so names outside the list are
// skipped and the walk ends on coming back to PrenosButon. Disabled controls stay in the chain, so
// none has to be enabled first.
TEST_F(MainFormTest, TabOrder) {
    WriteSettings(kMissingPort);
    TForm1& form = Start();
    const QStringList expected = {"PrenosButon", "EraseButon", "ListBox1", "UloBtn", "PmptBtn",
                                  "StringGrid1", "InfoButon",  "RB1",      "RB2"};
    QStringList chain;
    QWidget* widget = form.PrenosButon;
    do {
        if (expected.contains(widget->objectName())) chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form.PrenosButon);
    EXPECT_EQ(chain, expected);
}

}  // namespace
}  // namespace vkm
