// Where the program keeps its files: beside the executable when it may write there, in the
// user's configuration folder when installed in a folder it may not write.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/MainForm.h"
#include "app/Program.h"
#include "core/ProgramFolder.h"
#include "support/RecordingMessages.h"
#include "support/WriteProtection.h"

namespace vkm {
namespace {

const QByteArray kDemoRegister = "demo register";

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An executable folder, a user's configuration folder not made yet, and a demo register.
class ProgramFolderTest : public ::testing::Test {
  protected:
    ProgramFolderTest() {
        QDir(root_.path()).mkdir(QStringLiteral("bin"));
        QDir(root_.path()).mkdir(QStringLiteral("share"));
        WriteBytes(folders_.demoRegister, kDemoRegister);
    }
    QString BinDir() const { return folders_.executableDir; }
    QString UserDir() const { return folders_.userDir; }

    QTemporaryDir root_;
    ProgramFolders folders_{root_.path() + QStringLiteral("/bin/"),
                            root_.path() + QStringLiteral("/home/.config/vkm/"),
                            root_.path() + QStringLiteral("/share/VKM.DBF")};
};

TEST_F(ProgramFolderTest, WritableProgramFolderKeepsEverythingBesideTheProgram) {
    EXPECT_EQ(ChooseProgramDir(folders_), BinDir());
    EXPECT_EQ(Entries(BinDir()), QStringList{});  // the probe leaves nothing behind
    EXPECT_FALSE(QFile::exists(UserDir()));
}

// A folder this user does not own: "/" for an ordinary user; for root (who owns "/") a new
// folder given away to another user.
QString ForeignFolder(const QString& inside) {
    if (geteuid() != 0) return QStringLiteral("/");
    const QString folder = inside + QStringLiteral("/foreign/");
    constexpr uid_t kNobody = 65534;
    if (!QDir().mkpath(folder) || chown(folder.toLocal8Bit().constData(), kNobody, kNobody) != 0)
        return {};
    return folder;
}

TEST_F(ProgramFolderTest, SystemFoldersAreThoseUnderUsrOrOfAnotherUser) {
    const QString foreign = ForeignFolder(root_.path());
    ASSERT_FALSE(foreign.isEmpty());
    const struct {
        QString folder;
        bool system;
    } cases[] = {
        {QStringLiteral("/usr/bin/"), true},
        {QStringLiteral("/usr/local/bin"), true},
        {QStringLiteral("/usrlocal/bin/"), false},  // no such folder, and not under /usr
        {foreign, true},
        {BinDir(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSystemFolder(c.folder), c.system) << c.folder.toStdString();
}

// Run as root, the program would write anywhere: a system folder still never holds its files.
TEST_F(ProgramFolderTest, SystemFolderIsNeverTheProgramFolderEvenWhenWritable) {
    folders_.executableDir = ForeignFolder(root_.path());
    ASSERT_FALSE(folders_.executableDir.isEmpty());
    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
    EXPECT_EQ(ReadBytes(UserDir() + "VKM.DBF"), kDemoRegister);
}

TEST_F(ProgramFolderTest, ProtectedProgramFolderSendsTheFilesToTheUsersFolder) {
    test::WriteProtection bin(BinDir().toStdString());
    ASSERT_TRUE(bin.Active());

    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
    EXPECT_EQ(ReadBytes(UserDir() + "VKM.DBF"), kDemoRegister);  // offered the first time
    EXPECT_TRUE(QFile::permissions(UserDir() + "VKM.DBF") & QFile::WriteOwner);

    // Later starts keep what the user made of it, even a register deleted on purpose.
    WriteBytes(UserDir() + "VKM.DBF", "edited");
    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
    EXPECT_EQ(ReadBytes(UserDir() + "VKM.DBF"), "edited");
    ASSERT_TRUE(QFile::remove(UserDir() + "VKM.DBF"));
    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
    EXPECT_EQ(Entries(UserDir()), QStringList{});
    EXPECT_EQ(Entries(BinDir()), QStringList{});
}

TEST_F(ProgramFolderTest, RegisterBesideAProtectedProgramIsTheOneOffered) {
    WriteBytes(BinDir() + "vkm.dbf", "sites of this office");  // any letter case
    test::WriteProtection bin(BinDir().toStdString());
    ASSERT_TRUE(bin.Active());

    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
    EXPECT_EQ(ReadBytes(UserDir() + "VKM.DBF"), "sites of this office");
}

TEST_F(ProgramFolderTest, ProtectedFolderWithARewritableSettingsFileStaysInUse) {
    WriteBytes(BinDir() + "VKM.set", "Com3\r\n1\r\n");
    test::WriteProtection bin(BinDir().toStdString());
    ASSERT_TRUE(bin.Active());
    EXPECT_EQ(ChooseProgramDir(folders_), BinDir());

    test::WriteProtection settings((BinDir() + "VKM.set").toStdString());
    ASSERT_TRUE(settings.Active());
    EXPECT_EQ(ChooseProgramDir(folders_), UserDir());
}

TEST_F(ProgramFolderTest, UsersFolderThatCannotBeMadeLeavesTheProgramFolder) {
    QDir(root_.path()).mkdir(QStringLiteral("home"));
    test::WriteProtection home((root_.path() + QStringLiteral("/home")).toStdString());
    test::WriteProtection bin(BinDir().toStdString());
    ASSERT_TRUE(home.Active() && bin.Active());

    EXPECT_EQ(ChooseProgramDir(folders_), BinDir());
}

// The whole run of an installed program: the marker is looked up and the settings are
// written in the user's folder, and the program's folder stays untouched.
TEST_F(ProgramFolderTest, InstalledProgramReadsAndWritesItsFilesInTheUsersFolder) {
    test::WriteProtection bin(BinDir().toStdString());
    ASSERT_TRUE(bin.Active());
    ASSERT_TRUE(QDir().mkpath(UserDir()));
    WriteBytes(UserDir() + "VKM.set", "/dev/vkm-test-no-such-port\r\n1\r\n");
    WriteBytes(UserDir() + "VKMServis.set", "");

    test::RecordingMessages messages;
    Program program(messages);
    {
        TForm1 form(program, ChooseProgramDir(folders_));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("VKM na /dev/vkm-test-no-such-port"));
        EXPECT_TRUE(form.RB1->isChecked());
        EXPECT_TRUE(program.settings.ServiceMode);
        form.RB2->setChecked(true);
    }
    EXPECT_EQ(ReadBytes(UserDir() + "VKM.set"), "/dev/vkm-test-no-such-port\r\n2\r\n");
    EXPECT_EQ(messages.errors, QStringList{});
    EXPECT_EQ(Entries(BinDir()), QStringList{});
}

}  // namespace
}  // namespace vkm
