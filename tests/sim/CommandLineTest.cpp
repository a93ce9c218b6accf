// The vkm-sim command: its options, readings files, the port link, and the command itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PortClient.h"
#include "cli/CommandLine.h"
#include "cli/PortLink.h"
#include "sim/ReadingsFile.h"

// POSIX leaves the declaration of environ to the program; posix_spawn needs it to hand the
// environment on to the child.
extern char** environ;

namespace vkm::sim {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Gives each test a directory of its own. The process id and the test's name are part of the path,
// so runs at the same time do not touch each other's files.
class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vkm-sim-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST(CommandLine, WithoutOptionsItIsTheDemoLogger) {
    const CommandLine line = ParseCommandLine({});
    const LoggerConfig demo = DemoLogger();
    EXPECT_FALSE(line.help);
    EXPECT_TRUE(line.linkPath.empty());
    EXPECT_TRUE(line.receivedLog.empty());
    EXPECT_EQ(line.config.readings, demo.readings);
    EXPECT_EQ(line.config.type, 2);
    EXPECT_TRUE(line.config.paced);
}

TEST(CommandLine, LoggerOptions) {
    // "--records" stands before "--channels", so the pattern can only be built after the last
    // option has been read.
    const CommandLine line =
        ParseCommandLine({"--records",         "5",        "--type",           "1",
                          "--channels",        "3",        "--channel-answer", "0x50",
                          "--marker",          "H",        "--count",          "3",
                          "--interval-code",   "183",      "--battery",        "4095",
                          "--full-memory",     "40000",    "--live",           "0x234,0x1FFF",
                          "--parameter-block", "1,P,0x03", "--link",           "/tmp/x",
                          "--received-log",    "/tmp/r"});
    const LoggerConfig& c = line.config;
    EXPECT_EQ(c.type, 1);
    EXPECT_EQ(c.channels, 3);
    EXPECT_EQ(c.readings, PatternReadings(5, 3))
        << "the pattern is laid out for the final channel count";
    EXPECT_EQ(c.channelAnswer, 0x50);
    EXPECT_EQ(c.countMarker, 'H');
    EXPECT_EQ(c.countOverride, 3);
    // 183 is 0xB7: numbers may be given in decimal or in hexadecimal.
    EXPECT_EQ(c.intervalCode, 0xB7);
    // 4095 is 0x0FFF and is stored with the low byte first.
    EXPECT_EQ(c.battery, (std::array<std::uint8_t, 2>{0xFF, 0x0F}));
    EXPECT_EQ(c.fullMemoryReadings, 40000u);
    EXPECT_EQ(c.liveReadings, (std::vector<std::uint16_t>{0x234, 0x1FFF}));
    // In a list of bytes a letter stands for its character code, so 'P' can be mixed with numbers.
    EXPECT_EQ(c.parameterBlock, (Bytes{1, 'P', 3}));
    EXPECT_EQ(line.linkPath, "/tmp/x");
    EXPECT_EQ(line.receivedLog, "/tmp/r");
}

TEST(CommandLine, FaultOptions) {
    const LoggerConfig c =
        ParseCommandLine({"--fast", "--silent", "--silent-after", "4", "--cut-answers", "2",
                          "--send-only", "7", "--chunk-size", "3", "--chunk-gap", "20", "--delay",
                          "2500", "--junk", "0xEE,E,0", "--noisy-high-nibbles", "--battery-bytes",
                          "0,0xF0"})
            .config;
    EXPECT_FALSE(c.paced);
    EXPECT_TRUE(c.faults.silent);
    EXPECT_EQ(c.faults.silentAfterBytes, 4u);
    EXPECT_EQ(c.faults.cutAnswersAfter, 2u);
    EXPECT_EQ(c.faults.sendOnlyReadings, 7u);
    EXPECT_EQ(c.faults.chunkSize, 3u);
    EXPECT_EQ(c.faults.chunkGap, milliseconds(20));
    EXPECT_EQ(c.faults.firstByteDelay, milliseconds(2500));
    // A digit is read as a number, so the last byte is 0 and not the character '0'.
    EXPECT_EQ(c.faults.junkBefore, (Bytes{0xEE, 'E', 0}));
    EXPECT_TRUE(c.faults.noisyHighNibbles);
    // The two bytes are taken as given. 0xF0 as the high byte would be out of reach for
    // "--battery", which ends at 4095 = 0x0FFF.
    EXPECT_EQ(c.battery, (std::array<std::uint8_t, 2>{0x00, 0xF0}));
}

TEST(CommandLine, BadOptionsAreNamed) {
    // Each second string needs to be only a part of the message. The numbers lie just outside the
    // limits, such as 0 and 17 for 1-16.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--bogus"}, "--bogus"},
        {{"--channels"}, "--channels needs a value"},
        {{"--channels", "0"}, "--channels takes 1-16"},
        {{"--channels", "17"}, "--channels takes 1-16"},
        {{"--type", "3"}, "--type takes 1-2"},
        {{"--battery", "4096"}, "--battery takes 0-4095"},
        {{"--delay", "-5"}, "--delay takes"},
        {{"--marker", "0x100"}, "--marker takes bytes"},
        {{"--junk", "1,,2"}, "--junk takes bytes"},
        {{"--battery-bytes", "1,2,3"}, "--battery-bytes takes two bytes"},
        {{"--live", "70000"}, "--live takes numbers 0-65535"},
    };
    for (const auto& [args, message] : cases) {
        try {
            ParseCommandLine(args);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed. An
            // exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << args.front() << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(ReadingsFile, NumbersInAnyLayoutWithComments) {
    // Blanks, tabs, commas, semicolons and both kinds of line end separate numbers, and '#' hides
    // the rest of its line. 0xF321 shows that all sixteen bits are kept.
    std::istringstream in("# level temperature\r\n1800 2000\r\n0x7FF,\t4095 # hex\n\n0xF321;0\n");
    EXPECT_EQ(ParseReadings(in), (std::vector<std::uint16_t>{1800, 2000, 0x7FF, 4095, 0xF321, 0}));
}

TEST(ReadingsFile, BadNumberNamesItsLine) {
    // The fault is on the third line each time: trailing text, one above 65535, a negative number,
    // and a prefix without digits.
    for (const char* text : {"1\n2\n3 x\n", "1\n2\n65536\n", "1\n2\n-1\n", "1\n2\n0x\n"}) {
        std::istringstream in(text);
        try {
            ParseReadings(in);
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            // rfind from position 0 can match only at the start, so the message has to begin with
            // the line number.
            EXPECT_EQ(std::string(e.what()).rfind("line 3:", 0), 0u) << e.what();
        }
    }
}

using CommandFiles = TempDir;

TEST_F(CommandFiles, ReadingsOptionLoadsTheFile) {
    std::ofstream(dir_ / "readings.txt") << "1 2\n3 4\n";
    const auto line =
        ParseCommandLine({"--readings", (dir_ / "readings.txt").string(), "--records", "9"});
    // The file wins over "--records", even though that option comes later.
    EXPECT_EQ(line.config.readings, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    // A missing file is a runtime_error, while a bad option is an invalid_argument, which is not
    // derived from it.
    EXPECT_THROW(ParseCommandLine({"--readings", (dir_ / "missing.txt").string()}),
                 std::runtime_error);
}

TEST_F(CommandFiles, PortLinkReplacesOnlyAStaleLink) {
    const fs::path link = dir_ / "port";
    fs::create_symlink("/dev/pts/old", link);
    {
        PortLink portLink(link.string(), "/dev/pts/new");
        EXPECT_EQ(fs::read_symlink(link), "/dev/pts/new");
    }
    // symlink_status looks at the link itself. Plain exists would follow it to the missing target
    // and report false even if the link were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "removed at the end";

    // A regular file now has the link's name; the constructor must throw and leave it alone.
    std::ofstream(link) << "keep";
    EXPECT_THROW(PortLink(link.string(), "/dev/pts/new"), std::runtime_error);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link))) << "a file is never replaced";
}

TEST_F(CommandFiles, PortLinkLeavesALinkSomeoneElseRepointed) {
    const fs::path link = dir_ / "port";
    {
        PortLink portLink(link.string(), "/dev/pts/mine");
        fs::remove(link);
        fs::create_symlink("/dev/pts/theirs", link);
    }
    // On destruction the link is removed only while it still points to the port it was made for.
    EXPECT_EQ(fs::read_symlink(link), "/dev/pts/theirs");
}

// The command as the demo starts it: port path on stdout, the link, answers, a clean exit.
TEST_F(CommandFiles, CommandServesUntilTerminated) {
    const std::string link = (dir_ / "port").string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end; the read end is of use only to the test and
    // is closed in the child.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {VKM_SIM_COMMAND, "--fast",     "--channels", "1",
                          "--link",        link.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, VKM_SIM_COMMAND, &actions, nullptr, const_cast<char**>(argv), environ),
        0);
    posix_spawn_file_actions_destroy(&actions);
    // As long as the test held its own copy of the write end, the read below would never see the
    // end of the pipe, and a child that exits without printing a line would block it for good.
    close(out[1]);

    std::string printed;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') printed += c;
    close(out[0]);
    EXPECT_EQ(printed.rfind("/dev/", 0), 0u) << printed;
    // The printed path and the link must name the same port.
    EXPECT_EQ(fs::read_symlink(link), printed);
    {
        // The block closes the client before the command is told to stop.
        test::PortClient client(link);
        client.Send({'@'});
        EXPECT_EQ(client.Read(1), (Bytes{0x60}));
    }

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFEXITED is false for a process killed by the signal itself, so the command has to catch
    // SIGTERM and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The link is gone too, so the command cleaned up before it ended.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

}  // namespace
}  // namespace vkm::sim
