#pragma once
// The settings file VKM.set and the service marker VKMServis.set in ProgramDir.
// VKM.set holds two Windows-1250 lines: the port name, then the output format.
#include <QByteArray>
#include <QString>

#include "core/Settings.h"

namespace vkm {

// VKM.set in `programDir`, also when its name is spelt in other letter case.
QString SettingsFilePath(const QString& programDir);
// Service mode is on when this file exists (in any letter case); its content is never read.
bool ServiceMarkerPresent(const QString& programDir);

enum class SettingsRead { Absent, Read, Failed };

// Reads VKM.set: line 1 becomes PortName, line 2 OutputFormat, each verbatim and only
// when present; later lines are ignored. Settings stay untouched unless the result is Read.
SettingsRead ReadSettingsFile(const QString& path, Settings& settings);
// Applies the file's bytes: lines end at CR LF, LF or a lone CR.
void ApplySettingsBytes(const QByteArray& bytes, Settings& settings);

// The exact bytes written: PortName CR LF OutputFormat CR LF, in Windows-1250.
QByteArray SettingsFileBytes(const Settings& settings);
// Replaces VKM.set whole: the new file is written beside it and put in place only when
// complete, so a failure leaves the old file as it was. Where the folder takes no new
// file, the file is rewritten in place. Empty on success, else the error.
QString WriteSettingsFile(const QString& path, const Settings& settings);

}  // namespace vkm
