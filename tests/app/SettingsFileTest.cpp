// VKM.set: what each file content sets, the bytes written, and replacement that
// never loses the old file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ProgramFiles.h"
#include "core/SettingsFile.h"
#include "support/FileSizeLimit.h"
#include "support/WriteProtection.h"

namespace vkm {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(SettingsFile, EachLineChangesItsSettingOnlyWhenPresent) {
    struct Case {
        const char* bytes;
        const char* port;
        const char* format;
    };
    const Case cases[] = {
        {"", "Com1", "2"},                            // empty file: nothing changes
        {"Com5", "Com5", "2"},                        // one line without its end
        {"Com5\r\n", "Com5", "2"},                    // one line
        {"\r\n1\r\n", "", "1"},                       // empty first line: empty port
        {"Com2\r\n1 \r\n", "Com2", "1 "},             // verbatim, no trimming
        {"Com3\n1\n", "Com3", "1"},                   // LF line ends
        {"Com4\r\n\r\n", "Com4", ""},                 // empty second line
        {"Com6\r\n1\r\nCom9\r\n2\r\n", "Com6", "1"},  // later lines ignored
        {" Com7 \r", " Com7 ", "2"},                  // a lone CR ends a line too
        {"Com8\r1\r", "Com8", "1"},                   // lone CRs throughout
        {"Com9\r1\r\n", "Com9", "1"},                 // a lone CR, then CR LF
        {"Port\xe8\r\n2\r\n", "Port\u010d", "2"},     // Windows-1250 text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Settings settings;
        ApplySettingsBytes(QByteArray(c.bytes), settings);
        EXPECT_EQ(settings.PortName, QString::fromUtf8(c.port));
        EXPECT_EQ(settings.OutputFormat, QString::fromUtf8(c.format));
    }
}

TEST(SettingsFile, WritesTwoWindows1250LinesEndedByCrLf) {
    Settings settings;
    EXPECT_EQ(SettingsFileBytes(settings), QByteArray("Com1\r\n2\r\n"));
    settings.PortName = QStringLiteral("Port\u010d");
    settings.OutputFormat = QStringLiteral("1");
    EXPECT_EQ(SettingsFileBytes(settings), QByteArray("Port\xe8\r\n1\r\n"));
}

TEST(SettingsFile, ReadReportsAbsentAndUnreadableFilesAndLeavesSettings) {
    QTemporaryDir dir;
    Settings settings;
    settings.PortName = QStringLiteral("Com9");
    EXPECT_EQ(ReadSettingsFile(dir.filePath("VKM.set"), settings), SettingsRead::Absent);
    ASSERT_TRUE(QDir(dir.path()).mkdir("VKM.set"));
    EXPECT_EQ(ReadSettingsFile(dir.filePath("VKM.set"), settings), SettingsRead::Failed);
    EXPECT_EQ(settings.PortName, QStringLiteral("Com9"));
}

TEST(SettingsFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
    QTemporaryDir dir;
    const QString path = SettingsFilePath(dir.path() + u'/');
    WriteBytes(path, "Com12\r\n1\r\nold third line\r\n");
    Settings settings;
    settings.PortName = QStringLiteral("Com3");
    EXPECT_EQ(WriteSettingsFile(path, settings), QString());
    EXPECT_EQ(ReadBytes(path), QByteArray("Com3\r\n2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VKM.set"});
}

TEST(SettingsFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = SettingsFilePath(dir.path() + u'/');
    WriteBytes(path, "Com7\r\n1\r\n");
    Settings settings;
    settings.PortName = QStringLiteral("Com12345");
    QString error;
    {
        test::FileSizeLimit limit(4);  // the new file cannot be completed
        error = WriteSettingsFile(path, settings);
    }
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
    EXPECT_GT(error.size(), path.size() + 2);
    EXPECT_EQ(ReadBytes(path), QByteArray("Com7\r\n1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VKM.set"});
}

// A protected program folder: the user may rewrite the file but not add one beside it.
TEST(SettingsFile, FolderThatTakesNoNewFileGetsTheFileRewrittenInPlace) {
    QTemporaryDir dir;
    const QString path = SettingsFilePath(dir.path() + u'/');
    const QString absent = dir.filePath(QStringLiteral("other.set"));
    WriteBytes(path, "Com7\r\n1\r\nthird line\r\n");
    Settings settings;
    settings.PortName = QStringLiteral("Com12345");
    test::WriteProtection folder(dir.path().toStdString());
    ASSERT_TRUE(folder.Active());

    {
        test::FileSizeLimit limit(4);  // every byte written is still checked
        EXPECT_TRUE(WriteSettingsFile(path, settings)
                        .startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
    }
    EXPECT_EQ(WriteSettingsFile(path, settings), QString());
    EXPECT_EQ(ReadBytes(path), QByteArray("Com12345\r\n2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"VKM.set"});
    EXPECT_FALSE(WriteSettingsFile(absent, settings).isEmpty());  // nothing to rewrite
}

TEST(SettingsFile, ServiceMarkerCountsByPresenceAlone) {
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    EXPECT_FALSE(ServiceMarkerPresent(programDir));
    WriteBytes(programDir + "VKMServis.set", "");
    EXPECT_TRUE(ServiceMarkerPresent(programDir));
}

TEST(ProgramFiles, NameInOtherLetterCaseIsFoundWhenTheExactOneIsMissing) {
    const struct {
        QStringList present;
        const char* found;
    } cases[] = {
        {{}, "VKM.set"},                           // nothing there: the name as given
        {{"VKM.set", "vkm.set"}, "VKM.set"},       // the exact name first
        {{"vkm.set"}, "vkm.set"},                  // brought from Windows
        {{"vkm.SET", "Vkm.set"}, "Vkm.set"},       // several: the first in code point order
        {{"VKM.set.bak", "xVKM.set"}, "VKM.set"},  // only the whole name counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present.join(", ").toStdString());
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        for (const QString& name : c.present) WriteBytes(folder + name, "");
        EXPECT_EQ(ProgramFilePath(folder, QStringLiteral("VKM.set")), folder + c.found);
    }
}

}  // namespace
}  // namespace vkm
