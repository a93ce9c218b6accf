#pragma once
// The Qt side of the Windows-1250 codec: files and tables hold Windows-1250 bytes,
// the windows show Unicode.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "dbf/Cp1250.h"

namespace vkm {

inline QString FromCp1250(std::string_view bytes) {
    return QString::fromStdString(text::Cp1250ToUtf8(bytes));
}

inline QString FromCp1250(const QByteArray& bytes) {
    return FromCp1250(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

inline std::string ToCp1250(const QString& text) {
    return text::Utf8ToCp1250(text.toStdString());
}

}  // namespace vkm
