// The port list as each system shows it: names, order, the preselected port, tooltips.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "link/PortList.h"
#include "support/QStringPrinting.h"

namespace vkm {
namespace {

// The fields of a port are name, device path, description, manufacturer and serial number; the
// last three stay empty here. The folder can be replaced so that a test can list devices that lie
// in a directory of its own.
QList<SystemPort> Ports(const QStringList& names, const QString& folder = QStringLiteral("/dev")) {
    QList<SystemPort> ports;
    for (const QString& name : names) ports.append({name, folder + u'/' + name, {}, {}, {}});
    return ports;
}

QStringList Names(const PortChoice& choice) {
    QStringList names;
    for (const PortItem& item : choice.items) names << item.name;
    return names;
}

// The number is compared as a number, so Com2 comes before Com10. A name is shown with at most
// three digits: COM1000 appears as Com100 and sorts between Com4 and Com999. COM has no number and
// drops out of the list.
TEST(PortListTest, WindowsNamesInNumericOrder) {
    const struct {
        QStringList system;
        QStringList shown;
    } cases[] = {
        {{"COM10", "COM2", "COM1"}, {"Com1", "Com2", "Com10"}},
        {{"COM100", "COM9", "COM25", "COM3"}, {"Com3", "Com9", "Com25", "Com100"}},
        {{"COM999", "COM1000", "COM", "COM4"}, {"Com4", "Com100", "Com999"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(ChoosablePorts(Ports(c.system), {}, PortNaming::Windows)), c.shown)
            << c.system.join(u',').toStdString();
    }
}

// The index counts in the shown order, Com1, Com2, Com10, not in the system's order, so "Com10"
// gives 2. The name is compared with the shown spelling: even "COM1", as the system writes it,
// selects nothing and gives -1.
TEST(PortListTest, WindowsPreselectsOnlyTheExactSpelling) {
    const auto ports = Ports({"COM10", "COM2", "COM1"});
    const struct {
        const char* portName;
        int preselected;
    } cases[] = {
        {"Com10", 2}, {"Com1", 0}, {"COM1", -1}, {"com1", -1}, {"Com7", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        const PortChoice choice = ChoosablePorts(ports, c.portName, PortNaming::Windows);
        EXPECT_EQ(choice.preselected, c.preselected) << c.portName;
        EXPECT_EQ(choice.items.size(), 3) << "a port the system does not list is not added";
    }
}

// The part before the number decides first, then the number by its value: ttyS2 comes before
// ttyS10, and both before ttyUSB2. Unlike COM under Windows naming, a name without a number
// (rfcomm) stays in the list.
TEST(PortListTest, LinuxNamesByKindThenNumber) {
    const auto choice = ChoosablePorts(
        Ports({"ttyUSB10", "ttyS1", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS10", "ttyS2", "rfcomm"}),
        {}, PortNaming::Linux);
    EXPECT_EQ(Names(choice), (QStringList{"rfcomm", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyS10",
                                          "ttyUSB2", "ttyUSB10"}));
}

// The names are compared by the device they open, so several spellings reach one item. ComN stands
// for ttyS(N-1): "Com1" is ttyS0 at index 0 and "COM2" is ttyS1 at index 1.
TEST(PortListTest, LinuxPreselectsThePortTheNameOpens) {
    const auto ports = Ports({"ttyUSB0", "ttyS1", "ttyS0"});  // shown ttyS0, ttyS1, ttyUSB0
    const struct {
        const char* portName;
        int preselected;
    } cases[] = {
        {"ttyUSB0", 2}, {"/dev/ttyUSB0", 2}, {"Com1", 0}, {"COM2", 1}, {"ttyS1", 1},
    };
    for (const auto& c : cases) {
        const PortChoice choice = ChoosablePorts(ports, c.portName, PortNaming::Linux);
        // A port the system already lists must not appear a second time under the spelling in the
        // settings.
        EXPECT_EQ(Names(choice), (QStringList{"ttyS0", "ttyS1", "ttyUSB0"})) << c.portName;
        EXPECT_EQ(choice.preselected, c.preselected) << c.portName;
    }
}

TEST(PortListTest, LinuxOffersThePortInUseWhenTheSystemDoesNotList) {
    const auto ports = Ports({"ttyS0"});
    // Com4 means ttyS3, which is not listed either. The added item keeps the spelling it was given
    // and goes to the end, so its index is 1, even for /dev/pts/5, which would sort before ttyS0
    // as text.
    for (const char* portName : {"/dev/pts/5", "ttyUSB3", "Com4"}) {
        const PortChoice choice = ChoosablePorts(ports, portName, PortNaming::Linux);
        EXPECT_EQ(Names(choice), (QStringList{"ttyS0", portName}));
        EXPECT_EQ(choice.preselected, 1) << portName;
        EXPECT_FALSE(choice.items[1].toolTip.isEmpty());
    }
    // An empty port name adds no item, so nothing is preselected.
    const PortChoice unnamed = ChoosablePorts(ports, {}, PortNaming::Linux);
    EXPECT_EQ(Names(unnamed), QStringList{"ttyS0"});
    EXPECT_EQ(unnamed.preselected, -1);
}

// A link such as /dev/serial/by-id/usb-... means the device it points at.
TEST(PortListTest, LinuxFollowsLinksToTheDevice) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString device = folder.filePath(QStringLiteral("ttyUSB1"));
    // The temporary QFile closes at the end of the statement and leaves an empty file, so the link
    // has an existing target.
    QFile(device).open(QIODevice::WriteOnly);
    const QString byId = folder.filePath(QStringLiteral("usb-FTDI_A1B2-if00"));
    ASSERT_TRUE(QFile::link(device, byId));

    // The ports are listed in the temporary folder, so the path of ttyUSB1 is the one the link
    // points at. The link adds no third item.
    const PortChoice choice =
        ChoosablePorts(Ports({"ttyUSB0", "ttyUSB1"}, folder.path()), byId, PortNaming::Linux);
    EXPECT_EQ(Names(choice), (QStringList{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(choice.preselected, 1);
}

// A field the system leaves empty gives no line at all: with the manufacturer alone the text
// starts at "Výrobce", without a line break before it, and with nothing known it is empty.
TEST(PortListTest, ToolTipShowsWhatTheSystemKnows) {
    const struct {
        SystemPort port;
        const char* toolTip;
    } cases[] = {
        {{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A1B2C3"},
         "FT232R USB UART\nVýrobce: FTDI\nSériové číslo: A1B2C3"},
        {{"ttyACM0", "/dev/ttyACM0", {}, "Prolific", {}}, "Výrobce: Prolific"},
        {{"ttyS0", "/dev/ttyS0", {}, {}, {}}, ""},
    };
    for (const auto& c : cases) {
        for (const PortNaming naming : {PortNaming::Windows, PortNaming::Linux}) {
            SystemPort port = c.port;
            // The Windows round needs a COM name with a number; the other fields stay, as the
            // tooltip must be the same under both namings.
            if (naming == PortNaming::Windows) port.name = QStringLiteral("COM7");
            const PortChoice choice = ChoosablePorts({port}, {}, naming);
            ASSERT_EQ(choice.items.size(), 1);
            EXPECT_EQ(choice.items[0].toolTip, QString::fromUtf8(c.toolTip));
        }
    }
}

}  // namespace
}  // namespace vkm
