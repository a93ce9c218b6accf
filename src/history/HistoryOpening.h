#pragma once
// Opening the history the program keeps. A damaged SQLite file is moved aside under a name
// that says so, the user is told, and a new file is built from the archive.
#include <QString>
#include <memory>

#include "core/Messages.h"
#include "history/HistoryStore.h"

namespace vkm {

// The history at `target`, or nothing after telling the user why it cannot be opened.
std::unique_ptr<HistoryStore> OpenHistory(const HistoryTarget& target, const QString& archiveFolder,
                                          Messages& messages);

// Opens the history at `target` as the program would, making its tables where there are
// none, and closes it again; what came of it, in Czech. Safe in any thread.
QString TryHistory(const HistoryTarget& target);

// The name a damaged file is moved to: "historie.sqlite.poskozena-20261217-141500".
QString DamagedFileName(const QString& path, const QDateTime& now);

}  // namespace vkm
