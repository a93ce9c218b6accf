/*
 * Keeps the settings as two lines of Windows-1250 text, the port name and then the output format,
 * told apart by position alone. ReadSettingsFile loads the file whole and hands the bytes to
 * ApplySettingsBytes, which draws lines from a LineReader; WriteSettingsFile gets its bytes from
 * SettingsFileBytes. A setting whose line is absent keeps its value, so defaults must be set
 * before reading.
 */
#include "app/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

#include "app/Text1250.h"
#include "app/WriteAll.h"

namespace vkm {
namespace {

const QString kSettingsFileName = QStringLiteral("VKM.set");
const QString kServiceMarkerName = QStringLiteral("VKMServis.set");
constexpr char kLineEnd[] = "\r\n";

// Hands out the lines of a text one by one, as long as the text is not at its end.
class LineReader {
  public:
    // Only a reference is kept, so the bytes must outlive the reader.
    explicit LineReader(const QByteArray& bytes) : bytes_(bytes) {}

    std::optional<QString> Next() {
        if (pos_ >= bytes_.size()) return std::nullopt;
        const qsizetype lf = bytes_.indexOf('\n', pos_);
        const qsizetype end = lf < 0 ? bytes_.size() : lf;
        QByteArray line = bytes_.mid(pos_, end - pos_);
        // A '\r' is dropped only before a '\n': "Com1\r\n2\r\n" gives "Com1", "2", then nothing,
        // with no empty third line.
        if (lf >= 0 && line.endsWith('\r')) line.chop(1);
        pos_ = lf < 0 ? bytes_.size() : lf + 1;
        return FromCp1250(line);
    }

  private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

}  // namespace

QString DefaultProgramDir() {
    return QCoreApplication::applicationDirPath() + u'/';
}

QString SettingsFilePath(const QString& programDir) {
    return programDir + kSettingsFileName;
}

bool ServiceMarkerPresent(const QString& programDir) {
    return QFileInfo::exists(programDir + kServiceMarkerName);
}

SettingsRead ReadSettingsFile(const QString& path, Settings& settings) {
    if (!QFileInfo::exists(path)) return SettingsRead::Absent;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SettingsRead::Failed;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after an error, so the check comes before any setting
    // changes.
    if (file.error() != QFileDevice::NoError) return SettingsRead::Failed;
    ApplySettingsBytes(bytes, settings);
    return SettingsRead::Read;
}

void ApplySettingsBytes(const QByteArray& bytes, Settings& settings) {
    LineReader lines(bytes);
    // An empty line still counts as a line and replaces the default.
    if (auto port = lines.Next()) settings.PortName = *port;
    if (auto format = lines.Next()) settings.OutputFormat = *format;
}

QByteArray SettingsFileBytes(const Settings& settings) {
    return QByteArray::fromStdString(ToCp1250(settings.PortName) + kLineEnd +
                                     ToCp1250(settings.OutputFormat) + kLineEnd);
}

QString WriteSettingsFile(const QString& path, const Settings& settings) {
    QSaveFile file(path);
    // Without a temporary file open() must fail; the fallback would overwrite the old settings
    // directly.
    file.setDirectWriteFallback(false);
    // Unbuffered with short writes retried, so that a write that stops half-way fails with
    // the system's reason instead of reaching commit() unnoticed.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        WriteAll(file, SettingsFileBytes(settings)) && file.commit()) {
        return {};
    }
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
}

}  // namespace vkm
