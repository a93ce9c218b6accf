/*
 * Hands an export's finished bytes to FileReplacement and shows its error on failure.
 */
#include "data/WriteExportFile.h"

#include "core/FileReplacement.h"
#include "data/ExportFailure.h"

namespace vkm {

bool WriteExportFile(const QString& path, const QByteArray& bytes, Messages& messages) {
    FileReplacement replacement(path);
    // ShowExportFailure's result becomes the answer, so it must be false.
    if (!replacement.Replace(bytes)) return ShowExportFailure(messages, path, replacement.Error());
    return true;
}

}  // namespace vkm
