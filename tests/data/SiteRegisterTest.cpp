// How a number cell of the register window is stored in VKM.DBF, and the demo register.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/SiteRegister.h"
#include "demo/DemoSites.h"
#include "support/RecordingMessages.h"

namespace vkm {
namespace {

TEST(RegisterNumberText, FourDecimalsRightAlignedInTenCharacters) {
    const struct {
        const char* cell;
        const char* stored;
    } cases[] = {
        // clang-format off
        {"245", "  245.0000"},
        {"1,25", "    1.2500"},       // decimal comma
        {"1.25", "    1.2500"},
        {" -3,5 ", "   -3.5000"},     // blanks around it
        {"+7", "    7.0000"},
        {"1e2", "  100.0000"},
        {"0.00005", "    0.0001"},    // rounded, not cut
        {"", "    0.0000"},           // empty
        {"abc", "    0.0000"},        // not a number
        {"1,2,5", "    0.0000"},      // only the first comma is a point
        {"12 kg", "    0.0000"},
        {"inf", "    0.0000"},
        {"123456.5", "123456.5000"},  // too wide: the table cuts it
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterNumberText(QString::fromUtf8(c.cell)), c.stored)
            << "cell \"" << c.cell << '"';
    }
}

QByteArray WithoutDate(const QString& path) {
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (bytes.size() >= 4) bytes.replace(1, 3, QByteArray(3, '\0'));  // the date of the last save
    return bytes;
}

// The committed demo register is what "Ulož" writes for the demo sites today.
TEST(DemoRegister, IsWhatTheRegisterWindowWritesForTheDemoSites) {
    QTemporaryDir folder;
    test::RecordingMessages messages;
    const QString written = SiteRegisterPath(folder.path() + QLatin1Char('/'));
    ASSERT_TRUE(SaveSites(written, demo::DemoSites(), messages));
    const QByteArray committed = WithoutDate(QStringLiteral(VKM_DEMO_DIR "/VKM.DBF"));
    ASSERT_FALSE(committed.isEmpty());
    EXPECT_EQ(committed, WithoutDate(written));
    EXPECT_TRUE(committed.contains("\x8E\xEF\xE1r n. S."));  // "Žďár n. S." in Windows-1250
}

}  // namespace
}  // namespace vkm
