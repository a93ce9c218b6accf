// The port window over a given port list and real pseudo-terminals: what it lists and
// preselects, what Test shows, and where OK and the close box leave the link.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

#include "LinkFixture.h"
#include "app/MainForm.h"
#include "app/Program.h"
#include "link/PortForm.h"
#include "link/StatusQueries.h"
#include "support/QStringPrinting.h"
#include "support/RecordingMessages.h"

namespace vkm::test {
namespace {

using std::chrono::milliseconds;

const QString kMissingPort = QStringLiteral("ttyVKMmissing");

class GivenPorts : public PortSystem {
  public:
    QList<SystemPort> Ports() const override { return ports; }
    bool PermissionMissing(const QString& portName) const override {
        return denied.contains(portName);
    }

    QList<SystemPort> ports;
    QSet<QString> denied;
};

// A simulated logger as the system lists it: pts/N, opened as /dev/pts/N.
SystemPort ListedPort(const sim::SimulatedLogger& logger, const QString& description = {}) {
    const QString path = QString::fromStdString(logger.PortPath());
    return {path.mid(5), path, description, {}, {}};
}

class PortFormTest : public ::testing::Test {
  protected:
    PortFormTest() {
        inUse = std::make_unique<sim::SimulatedLogger>();
        other = std::make_unique<sim::SimulatedLogger>();
        ports.ports = {ListedPort(*other, QStringLiteral("Druhý logger")),
                       {kMissingPort, QStringLiteral("/dev/") + kMissingPort, {}, {}, {}}};
        program.settings.PortName = InUsePath();
        program.link.OpenLink(InUsePath());
        mainWindow.ShowPortInCaption();
        mainWindow.SetPortWindow(&form);
        QObject::connect(&form, &TForm3::PortNameChanged, &mainWindow, &TForm1::ShowPortInCaption);
    }

    QString InUsePath() const { return QString::fromStdString(inUse->PortPath()); }
    QString OtherName() const { return ListedPort(*other).name; }

    // As the menu item "Port" opens it: shown, enabled, active, list rebuilt.
    void Open() {
        mainWindow.show();
        mainWindow.Port1->trigger();
        WaitForFocus(form);
    }

    void WaitForFocus(QWidget& window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window.isVisible() && QGuiApplication::focusWindow() == window.windowHandle();
        }));
    }

    void Pick(const QString& name) {
        const int index = form.ComboBox1->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        form.ComboBox1->setCurrentIndex(index);
    }

    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < form.ComboBox1->count(); ++i) items << form.ComboBox1->itemText(i);
        return items;
    }

    // Which logger the link talks to now: the one that receives the next '@'.
    sim::SimulatedLogger* LinkedLogger() {
        inUse->ClearLogs();
        other->ClearLogs();
        LoggerStatus status;
        QueryChannels(program.link, status);
        if (!inUse->Received().empty()) return inUse.get();
        if (!other->Received().empty()) return other.get();
        return nullptr;
    }

    QTemporaryDir folder;
    RecordingMessages messages;
    Program program{messages, kFastTimeScale};
    TForm1 mainWindow{program, folder.path()};
    GivenPorts ports;
    TForm3 form{program.link, program.settings, ports, &mainWindow};
    std::unique_ptr<sim::SimulatedLogger> inUse;
    std::unique_ptr<sim::SimulatedLogger> other;
};

TEST_F(PortFormTest, LooksAsDesigned) {
    Open();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vyber port"));
    EXPECT_EQ(form.size(), QSize(354, 79));
    EXPECT_FALSE(form.isModal());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_LE(
        (form.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);

    EXPECT_EQ(form.Label1->pos(), QPoint(16, 16));
    EXPECT_EQ(form.ComboBox1->geometry(), QRect(16, 40, 161, 21));
    EXPECT_EQ(form.OKb->geometry(), QRect(272, 40, 65, 25));
    EXPECT_EQ(form.TestB->geometry(), QRect(192, 40, 65, 25));
    EXPECT_EQ(form.OKb->text(), QStringLiteral("OK"));
    EXPECT_EQ(form.TestB->text(), QStringLiteral("Test"));
    EXPECT_TRUE(form.ComboBox1->isEditable());

    const QStringList controls = {"ComboBox1", "OKb", "TestB"};
    QStringList chain;
    QWidget* widget = form.ComboBox1;
    do {
        if (controls.contains(widget->objectName())) chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form.ComboBox1);
    EXPECT_EQ(chain, controls);
}

// The simulator's port is not listed by the system, yet it is offered and preselected.
TEST_F(PortFormTest, ListsTheSystemPortsAndPreselectsThePortInUse) {
    Open();
    EXPECT_EQ(Items(), (QStringList{OtherName(), kMissingPort, InUsePath()}));
    EXPECT_EQ(form.ComboBox1->currentText(), InUsePath());
    EXPECT_EQ(form.ComboBox1->itemData(0, Qt::ToolTipRole).toString(),
              QStringLiteral("Druhý logger"));
    EXPECT_TRUE(form.Label1->text().isEmpty());
}

TEST_F(PortFormTest, TestShowsWhatThePickedPortAnswers) {
    ports.denied = {kMissingPort};
    Open();
    const struct {
        QString port;
        std::function<void(sim::LoggerConfig&)> change;
        QString shown;
        bool permissionHint;
    } cases[] = {
        {InUsePath(), [](auto&) {}, QStringLiteral("Test VKM - OK"), false},
        {OtherName(), [](auto& c) { c.type = 1; }, QStringLiteral("Test VKM - OK"), false},
        {OtherName(), [](auto& c) { c.channelAnswer = 0x4A; }, QStringLiteral("Není odpověď z VKM"),
         false},
        {OtherName(), [](auto& c) { c.faults.silent = true; }, QStringLiteral("Není odpověď z VKM"),
         false},
        {kMissingPort, [](auto&) {}, kMissingPort + QStringLiteral(" není dostupný"), true},
    };
    for (const auto& c : cases) {
        other->Configure([&](sim::LoggerConfig& config) {
            config = {};
            c.change(config);
        });
        Pick(c.port);
        form.TestB->click();
        EXPECT_EQ(form.Label1->text(), c.shown) << c.port.toStdString();
        EXPECT_EQ(form.Label1->toolTip().contains(QStringLiteral("dialout")), c.permissionHint);
        EXPECT_EQ(form.CandidatePort, c.port);
    }
    EXPECT_EQ(program.settings.PortName, InUsePath());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("VKM na ") + InUsePath());
}

// After a test the link stays on the tested port, also once the close box has hidden
// the window; the caption and the settings keep the port in use.
TEST_F(PortFormTest, ClosingAfterATestLeavesTheLinkOnTheTestedPort) {
    Open();
    Pick(OtherName());
    form.TestB->click();
    ASSERT_EQ(form.Label1->text(), QStringLiteral("Test VKM - OK"));
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(LinkedLogger(), other.get());
    EXPECT_EQ(program.settings.PortName, InUsePath());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("VKM na ") + InUsePath());
}

TEST_F(PortFormTest, OkMakesAnOpenablePortTheProgramsPort) {
    Open();
    Pick(OtherName());
    form.OKb->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(program.settings.PortName, OtherName());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("VKM na ") + OtherName());
    EXPECT_EQ(LinkedLogger(), other.get());
}

TEST_F(PortFormTest, OkOnAPortThatCannotBeOpenedKeepsThePortInUse) {
    Open();
    Pick(OtherName());
    form.TestB->click();  // the link is on the other port now
    Pick(kMissingPort);
    form.OKb->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(program.settings.PortName, InUsePath());
    EXPECT_EQ(mainWindow.windowTitle(), QStringLiteral("VKM na ") + InUsePath());
    EXPECT_EQ(LinkedLogger(), inUse.get());
}

// Text typed into the field that names no item picks nothing: OK and Test do nothing.
TEST_F(PortFormTest, NothingPickedMeansNothingHappens) {
    Open();
    form.ComboBox1->setEditText(OtherName().left(4));
    form.TestB->click();
    EXPECT_TRUE(form.Label1->text().isEmpty());
    form.OKb->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(inUse->Received().empty() && other->Received().empty());
    EXPECT_EQ(LinkedLogger(), inUse.get());
}

// Coming back to the window rebuilds the list: a pick not confirmed gives way to the
// port in use again, and the last result goes.
TEST_F(PortFormTest, ComingBackReselectsThePortInUse) {
    Open();
    Pick(OtherName());
    form.TestB->click();
    ASSERT_FALSE(form.Label1->text().isEmpty());
    WaitForFocus(mainWindow);
    WaitForFocus(form);
    EXPECT_EQ(form.ComboBox1->currentText(), InUsePath());
    EXPECT_TRUE(form.Label1->text().isEmpty());
    EXPECT_EQ(Items().size(), 3);
}

}  // namespace
}  // namespace vkm::test
