#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "LinkFixture.h"
#include "link/StatusQueries.h"

namespace vkm::test {
namespace {

using std::chrono::milliseconds;

// The terminal settings of `path` as this process holds it open.
std::optional<termios> HeldPortSettings(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
        termios settings{};
        if (tcgetattr(std::stoi(entry.path().filename()), &settings) == 0) return settings;
    }
    return std::nullopt;
}

class SerialLinkTest : public LinkFixture {};

// A pseudo-terminal keeps 8 data bits without parity whatever it is told; speed, stop
// bits and flow control show as the link set them.
TEST_F(SerialLinkTest, LineIs2400BaudOneStopBitWithoutFlowControl) {
    StartLogger();
    const auto line = HeldPortSettings(logger->PortPath());
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(cfgetispeed(&*line), speed_t(B2400));
    EXPECT_EQ(cfgetospeed(&*line), speed_t(B2400));
    EXPECT_EQ(line->c_cflag & (CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(line->c_iflag & (IXON | IXOFF), tcflag_t(0));
}

TEST_F(SerialLinkTest, PseudoTerminalOpensAsAPortAndCarriesBytesBothWays) {
    StartLogger();
    link.PutByte('H');
    ASSERT_TRUE(logger->WaitForReceived(1, milliseconds(2000)));
    EXPECT_EQ(logger->Received(), sim::Bytes{'H'});
    EXPECT_TRUE(link.AwaitInput(2000));
    EXPECT_EQ(link.TakeByte(300), 'I');
}

// A byte 0 that came is a byte too: only silence gives nothing.
TEST_F(SerialLinkTest, AnswerArrivingInOnePieceReadsByteByByte) {
    sim::LoggerConfig config;
    config.countOverride = 0x1200;
    StartLogger(config);
    link.PutByte('H');
    ASSERT_TRUE(logger->WaitForSent(3, milliseconds(2000)));
    // The first fetch takes all three bytes; the other two still count as input.
    EXPECT_EQ(link.AnswerByte(2000, 300), 'I');
    EXPECT_EQ(link.AwaitByte(2000, 300), std::optional<std::uint8_t>(0));
    EXPECT_TRUE(link.AwaitInput(0));
    EXPECT_EQ(link.TakeByte(0), 0x12);
    EXPECT_EQ(link.AwaitByte(50, 50), std::nullopt);
}

TEST_F(SerialLinkTest, DiscardPendingDropsBytesAlreadyFetched) {
    StartLogger();
    link.PutByte('H');
    ASSERT_TRUE(logger->WaitForSent(3, milliseconds(2000)));
    ASSERT_TRUE(link.AwaitInput(2000));  // fetches the whole answer
    link.DiscardPending();
    EXPECT_FALSE(link.AwaitInput(100));
}

TEST_F(SerialLinkTest, StaleAnswerIsNotTakenForTheNextOne) {
    sim::LoggerConfig config;
    config.channels = 4;
    config.type = 1;
    StartLogger(config);
    link.PutByte('H');  // an answer nobody reads
    ASSERT_TRUE(logger->WaitForSent(3, milliseconds(2000)));
    LoggerStatus status;
    QueryChannels(link, status);
    EXPECT_EQ(status.ChannelCount, 4);
}

TEST_F(SerialLinkTest, TakeByteWithNothingReceivedGivesZeroAfterItsTimeOut) {
    StartLogger();
    EXPECT_FALSE(link.AwaitInput(50));
    EXPECT_EQ(link.TakeByte(50), 0);
    EXPECT_NE(link.LinkError(), 0);
}

TEST_F(SerialLinkTest, PortInUseDoesNotOpenASecondTime) {
    StartLogger();
    SerialLink second(kFastTimeScale);
    second.OpenLink(QString::fromStdString(logger->PortPath()));
    EXPECT_NE(second.LinkError(), 0);
    EXPECT_FALSE(second.IsOpen());
    // The first link keeps talking to the logger.
    LoggerStatus status;
    QueryChannels(link, status);
    EXPECT_EQ(status.ChannelCount, 2);
}

TEST(SerialLinkPort, MissingPortLeavesLinkErrorAndNoAnswers) {
    SerialLink link(kFastTimeScale);
    link.OpenLink(QStringLiteral("/dev/no-such-port"));
    EXPECT_NE(link.LinkError(), 0);
    EXPECT_FALSE(link.IsOpen());
    LoggerStatus status;
    status.LoggerType = 2;
    QueryChannels(link, status);
    EXPECT_EQ(status.ChannelCount, 0);
    EXPECT_EQ(status.LoggerType, 2);
    EXPECT_NE(link.LinkError(), 0);
}

// Every operation on a link without a port fails, and says so, whether the link was
// never opened or has been closed.
TEST_F(SerialLinkTest, OperationsWithoutAPortReportAnError) {
    const struct {
        const char* name;
        std::function<void(SerialLink&)> operation;
    } operations[] = {
        {"DiscardPending", [](SerialLink& l) { l.DiscardPending(); }},
        {"PutByte", [](SerialLink& l) { l.PutByte('@'); }},
        {"AwaitInput", [](SerialLink& l) { EXPECT_FALSE(l.AwaitInput(10)); }},
        {"TakeByte", [](SerialLink& l) { EXPECT_EQ(l.TakeByte(10), 0); }},
    };
    StartLogger();
    for (const auto& o : operations) {
        SCOPED_TRACE(o.name);
        SerialLink unopened(kFastTimeScale);
        o.operation(unopened);
        EXPECT_NE(unopened.LinkError(), 0);

        link.OpenLink(QString::fromStdString(logger->PortPath()));
        ASSERT_EQ(link.LinkError(), 0);
        link.CloseLink();
        o.operation(link);
        EXPECT_NE(link.LinkError(), 0);
    }
}

TEST(SerialLinkPort, PortNamesMapToDevices) {
    const struct {
        const char* name;
        const char* location;
    } cases[] = {
#ifdef Q_OS_WIN
        {"COM3", "COM3"},
        {"Com12", "Com12"},
#else
        {"Com1", "/dev/ttyS0"},       {"com12", "/dev/ttyS11"}, {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"}, {"Com0", "/dev/Com0"},    {"", "/dev/"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemPortLocation(QString::fromUtf8(c.name)), QString::fromUtf8(c.location))
            << c.name;
    }
}

}  // namespace
}  // namespace vkm::test
