/*
 * Sends the table engine's default reports to the message boxes; `messages` is held by reference
 * and must outlive them.
 */
#include "app/TableReports.h"

#include <QString>

#include "dbf/TqdDBF.h"

namespace vkm {

void ShowTableReportsIn(Messages& messages) {
    dbf::SetDefaultReporters(
        [&messages](const std::string& text) { messages.Error(QString::fromStdString(text)); },
        [&messages](const std::string& text) { messages.Warning(QString::fromStdString(text)); });
}

}  // namespace vkm
