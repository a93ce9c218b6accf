#include "data/ArchiveJournal.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "core/DurableAppend.h"

namespace vkm {
namespace {

// A line: its kind, when (UTC), who, the kind's fields, and "." that says it is whole,
// separated by tabs, ended by LF, in UTF-8:
//   neuplne  2026-12-18T02:30:00Z  jan  20261218-033000+0100-001-neuplne.odb  200  .
//   vazba    2026-12-18T02:31:07Z  jan  <identity>  ŽĎÁR 2  2  12.5  0.1  10  0  .
//   vkm      2026-12-18T02:30:00Z  jan  20261218-033000+0100-001-neuplne.odb  2  .
// A link's fields after the site: its channel count, then gain and shift of each channel.
// A reader skips a kind it does not know.
constexpr char kHeader[] = "# VKM: deník historie k archivu stažených dat, verze 1\n";
const QString kCutShortKind = QStringLiteral("neuplne");
const QString kLinkKind = QStringLiteral("vazba");
const QString kFromLoggerKind = QStringLiteral("vkm");
const QString kWholeMark = QStringLiteral(".");
constexpr int kCommonFields = 3;                    // kind, when, user
constexpr int kCopyFields = kCommonFields + 2 + 1;  // neuplne, vkm
constexpr int kLinkFieldsBeforeConstants = kCommonFields + 3;

QString JournalPath(const QString& archiveFolder) {
    return QDir(archiveFolder).filePath(QString::fromLatin1(kJournalFileName));
}

// Texts of the user's choosing keep their tabs and line ends as \t, \n, \r; "\" as "\\".
QString Escaped(QString text) {
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"));
}

QString Unescaped(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const QChar next = text[++i];
        plain += next == u't'   ? QChar(u'\t')
                 : next == u'n' ? QChar(u'\n')
                 : next == u'r' ? QChar(u'\r')
                                : next;
    }
    return plain;
}

QString Number(double value) {
    return QString::number(value, 'g', 17);
}

const QString& KindText(JournalEntry::Kind kind) {
    switch (kind) {
        case JournalEntry::Kind::CutShort:
            return kCutShortKind;
        case JournalEntry::Kind::FromLogger:
            return kFromLoggerKind;
        case JournalEntry::Kind::Link:
            break;
    }
    return kLinkKind;
}

QByteArray JournalLine(const JournalEntry& entry) {
    QStringList fields{KindText(entry.kind), entry.when.toUTC().toString(Qt::ISODate),
                       Escaped(entry.user)};
    switch (entry.kind) {
        case JournalEntry::Kind::CutShort:
            fields << Escaped(entry.archiveName) << QString::number(entry.expectedCount);
            break;
        case JournalEntry::Kind::FromLogger:
            fields << Escaped(entry.archiveName) << QString::number(entry.loggerType);
            break;
        case JournalEntry::Kind::Link:
            fields << entry.identity << Escaped(entry.objekt) << QString::number(entry.channels);
            for (int c = 1; c <= entry.channels; ++c)
                fields << Number(entry.constants.ChannelGain[c])
                       << Number(entry.constants.ChannelOffset[c]);
            break;
    }
    fields << kWholeMark;
    return fields.join(u'\t').toUtf8() + '\n';
}

bool ToInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool ToDouble(const QString& text, double& value) {
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

bool ParseLink(const QStringList& fields, JournalEntry& entry) {
    if (fields.size() < kLinkFieldsBeforeConstants + 1) return false;
    entry.identity = fields[3];
    entry.objekt = Unescaped(fields[4]);
    if (!ToInt(fields[5], entry.channels) || entry.channels < 0 ||
        entry.channels > Conversion::kChannels ||
        fields.size() != kLinkFieldsBeforeConstants + 2 * entry.channels + 1) {
        return false;
    }
    for (int c = 1; c <= entry.channels; ++c) {
        const qsizetype at = kLinkFieldsBeforeConstants + 2 * (c - 1);
        if (!ToDouble(fields[at], entry.constants.ChannelGain[c]) ||
            !ToDouble(fields[at + 1], entry.constants.ChannelOffset[c])) {
            return false;
        }
    }
    return !entry.identity.isEmpty();
}

// The entry of a whole line; nothing for a comment, a line cut off or one not understood.
std::optional<JournalEntry> ParseLine(const QString& line) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() < kCommonFields + 1 || fields.back() != kWholeMark) return std::nullopt;
    JournalEntry entry;
    entry.when = QDateTime::fromString(fields[1], Qt::ISODate);
    entry.user = Unescaped(fields[2]);
    if (!entry.when.isValid()) return std::nullopt;
    // An archive copy's entry: its name and one number.
    const auto copyEntry = [&](JournalEntry::Kind kind,
                               int& number) -> std::optional<JournalEntry> {
        entry.kind = kind;
        entry.archiveName = Unescaped(fields[3]);
        if (fields.size() != kCopyFields || !ToInt(fields[4], number)) return std::nullopt;
        return entry;
    };
    if (fields[0] == kCutShortKind)
        return copyEntry(JournalEntry::Kind::CutShort, entry.expectedCount);
    if (fields[0] == kFromLoggerKind)
        return copyEntry(JournalEntry::Kind::FromLogger, entry.loggerType);
    if (fields[0] == kLinkKind && ParseLink(fields, entry)) return entry;
    return std::nullopt;
}

// A line a crash cut off is ended first, so that it stays a line of its own.
QByteArray LineStart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kHeader;
    if (file.size() == 0) return kHeader;
    file.seek(file.size() - 1);
    return file.read(1) == "\n" ? QByteArray() : QByteArray("\n");
}

}  // namespace

QString CurrentUserName() {
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

QString AppendToJournal(const QString& archiveFolder, const JournalEntry& entry) {
    if (!QDir().mkpath(archiveFolder)) return QStringLiteral("složku nelze vytvořit");
    const QString path = JournalPath(archiveFolder);
    return AppendDurably(path, LineStart(path) + JournalLine(entry));
}

std::vector<JournalEntry> ReadJournal(const QString& archiveFolder) {
    std::vector<JournalEntry> entries;
    QFile file(JournalPath(archiveFolder));
    if (!file.open(QIODevice::ReadOnly)) return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The part after the last line end is a line a crash cut off.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (auto entry = ParseLine(QString::fromUtf8(lines[i]))) entries.push_back(*entry);
    }
    return entries;
}

std::map<QString, int> JournalLoggerTypes(const QString& archiveFolder) {
    std::map<QString, int> types;
    for (const JournalEntry& entry : ReadJournal(archiveFolder)) {
        if (entry.kind == JournalEntry::Kind::FromLogger)
            types[entry.archiveName] = entry.loggerType;
    }
    return types;
}

std::optional<int> JournalExpectedCount(const QString& archiveFolder, const QString& archiveName) {
    std::optional<int> expected;
    for (const JournalEntry& entry : ReadJournal(archiveFolder)) {
        if (entry.kind == JournalEntry::Kind::CutShort && entry.archiveName == archiveName)
            expected = entry.expectedCount;
    }
    return expected;
}

}  // namespace vkm
