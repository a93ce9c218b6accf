/*
 * Turns the bytes of the settings file into Settings and back. Reading loads the whole file first
 * and only then hands the bytes to ApplySettingsBytes, which draws its lines from a LineReader.
 * Writing encodes both values into one buffer and passes it to WriteProgramFile.
 */
#include "core/SettingsFile.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "core/ProgramFiles.h"
#include "core/Text1250.h"

namespace vkm {
namespace {

const QString kSettingsFileName = QStringLiteral("VKM.set");
const QString kServiceMarkerName = QStringLiteral("VKMServis.set");
constexpr char kLineEnd[] = "\r\n";

// Hands out the lines of a text one by one, as long as the text is not at its end.
class LineReader {
  public:
    explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {}

    // A line ends at CR LF, LF or a lone CR alike.
    std::optional<QString> Next() {
        // A final line end opens no further line: "Com1\r\n" gives one line, but "\r\n2" gives an
        // empty one, then "2".
        if (pos_ >= bytes_.size()) return std::nullopt;
        qsizetype end = pos_;
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
        const QByteArray line = bytes_.mid(pos_, end - pos_);
        // Without a line end after the last line this lands one past the size, which the >= test
        // above still catches.
        pos_ = bytes_.mid(end, 2) == "\r\n" ? end + 2 : end + 1;
        return FromCp1250(line);
    }

  private:
    // Only a reference, so the bytes must outlive the reader.
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

}  // namespace

QString SettingsFilePath(const QString& programDir) {
    return ProgramFilePath(programDir, kSettingsFileName);
}

bool ServiceMarkerPresent(const QString& programDir) {
    return QFileInfo::exists(ProgramFilePath(programDir, kServiceMarkerName));
}

SettingsRead ReadSettingsFile(const QString& path, Settings& settings) {
    if (!QFileInfo::exists(path)) return SettingsRead::Absent;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SettingsRead::Failed;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure; checking here keeps a partial text out of
    // the settings.
    if (file.error() != QFileDevice::NoError) return SettingsRead::Failed;
    ApplySettingsBytes(bytes, settings);
    return SettingsRead::Read;
}

void ApplySettingsBytes(const QByteArray& bytes, Settings& settings) {
    LineReader lines(bytes);
    // An empty first line still counts and sets an empty PortName; only a missing one keeps the
    // value held.
    if (auto port = lines.Next()) settings.PortName = *port;
    if (auto format = lines.Next()) settings.OutputFormat = *format;
}

QByteArray SettingsFileBytes(const Settings& settings) {
    return QByteArray::fromStdString(ToCp1250(settings.PortName) + kLineEnd +
                                     ToCp1250(settings.OutputFormat) + kLineEnd);
}

QString WriteSettingsFile(const QString& path, const Settings& settings) {
    return WriteProgramFile(path, SettingsFileBytes(settings));
}

}  // namespace vkm
