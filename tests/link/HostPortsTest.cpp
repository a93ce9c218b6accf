// The permission check behind the port window's hint about the dialout group.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/HostPorts.h"

namespace vkm {
namespace {

TEST(HostPortsTest, PermissionMissingOnlyWhereTheDeviceDeniesThisUser) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString open = folder.filePath(QStringLiteral("ttyOpen"));
    const QString closed = folder.filePath(QStringLiteral("ttyClosed"));
    for (const QString& path : {open, closed}) ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::setPermissions(closed, {}));

    const HostPorts ports;
    EXPECT_FALSE(ports.PermissionMissing(open));
    EXPECT_FALSE(ports.PermissionMissing(folder.filePath(QStringLiteral("ttyAbsent"))));
    // The superuser may open any device: only other users are denied.
    EXPECT_EQ(ports.PermissionMissing(closed), geteuid() != 0);
}

}  // namespace
}  // namespace vkm
