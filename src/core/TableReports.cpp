/*
 * Has the table engine's default reporters decode their Windows-1250 texts and pass them to
 * `messages`, captured by reference.
 */
#include "core/TableReports.h"

#include <QString>

#include "core/Text1250.h"
#include "dbf/TqdDBF.h"

namespace vkm {

void ShowTableReportsIn(Messages& messages) {
    dbf::SetDefaultReporters(
        [&messages](const std::string& text) { messages.Error(FromCp1250(text)); },
        [&messages](const std::string& text) { messages.Warning(FromCp1250(text)); });
}

}  // namespace vkm
