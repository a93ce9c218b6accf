#include "data/SiteRegister.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/EngineReports.h"
#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/ProgramFiles.h"
#include "core/Text1250.h"
#include "data/NewTable.h"
#include "dbf/TqdDBF.h"

namespace vkm {

using dbf::TqdDBF;

const std::array<SiteField, kSiteColumns> kSiteFields = {{
    {"OBJEKT", 'C', 8, 0, "Objekt"},
    {"POPIS", 'C', 22, 0, "Popis"},
    {"MNM", 'F', 10, 4, "mnm"},
    {"HLZAP", 'F', 10, 4, "hl_zap"},
    {"1M", 'F', 10, 4, "p_koef"},
    {"T0", 'F', 10, 4, "tepl"},
    {"T10", 'F', 10, 4, "t_koef"},
}};

namespace {

constexpr int kNumberWidth = 10;
constexpr int kNumberPlaces = 4;
constexpr int kSetAsideAttempts = 100;
const QString kNotSaved =
    QStringLiteral("Soubor VKM.DBF nebyl uložen, jeho dosavadní obsah zůstal beze změny.");

// A file the user may not change: marked read-only (no write permission for anyone, the
// read-only attribute on Windows) or not writable by this user.
bool ReadOnlyFile(const QString& path) {
    const QFileInfo file(path);
    constexpr auto kAnyWrite =
        QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    return file.exists() && (!file.isWritable() || !(file.permissions() & kAnyWrite));
}

// Records the file holds at least in part: one cut short by the end of the file still
// counts when more than its deletion flag is there, but a damaged count makes up no
// records beyond the end.
std::int32_t RecordsPresent(const TqdDBF& table, std::int64_t dataEnd) {
    const dbf::TableHeader& header = table.Header();
    const std::int64_t recordLength = std::max<std::int64_t>(header.RecordLength(), 1);
    const std::int64_t pastFirstFlag = dataEnd - header.HeaderLength() - 1;
    const std::int64_t started = std::max<std::int64_t>(pastFirstFlag, 0) + recordLength - 1;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(started / recordLength, 0, table.RecordCount()));
}

// Where the named field ends within a record (0 for a field the table lacks).
std::int64_t FieldEnd(const TqdDBF& table, const char* name) {
    std::int64_t end = 1;  // the deletion flag
    for (int i = 1; i <= table.FieldCount(); ++i) {
        const dbf::FieldDescriptor& field = table.FieldDef(i);
        end += field.Length();
        if (QString::fromStdString(field.Name())
                .compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return end;
    }
    return 0;
}

// Where the records' bytes end: the file's end, before the end mark if there is one.
std::int64_t DataEnd(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const std::int64_t size = file.size();
    char last = 0;
    const bool endMark = size > 0 && file.seek(size - 1) && file.getChar(&last) && last == 0x1A;
    return endMark ? size - 1 : size;
}

// Whether the register at `path` exists but cannot be read whole: it is no table, it is
// cut short, or its header claims more records than the file holds. Asked quietly: the
// engine's reports about it are not shown.
bool Damaged(const QString& path) {
    QFile file(path);
    if (!file.exists()) return false;
    dbf::TableHeader header;
    const auto headerSize = static_cast<qint64>(header.bytes.size());
    if (!file.open(QIODevice::ReadOnly) ||
        file.read(reinterpret_cast<char*>(header.bytes.data()), headerSize) != headerSize ||
        file.size() < header.RecordOffset(header.RecordCount())) {
        return true;
    }
    TqdDBF table;
    table.OnError = [](TqdDBF&, const std::string&) {};
    table.OnWarn = [](TqdDBF&, const std::string&) {};
    table.SetFileName(path.toStdString());
    table.SetOpenMode(dbf::TOpenMode::dbfReadOnlyFile);
    return !table.Open();
}

std::optional<std::vector<SiteRow>> ReadSites(TqdDBF& table, const QString& path,
                                              RegisterAccess access) {
    table.SetFileName(path.toStdString());
    // A register the user may not change, or a damaged one, is read without writing a byte
    // (not even the date): set aside later, it holds what the user had.
    if (access == RegisterAccess::WriteNothing || ReadOnlyFile(path) || Damaged(path))
        table.SetOpenMode(dbf::TOpenMode::dbfReadOnlyFile);
    if (!table.Open()) return std::nullopt;
    const std::int64_t dataEnd = DataEnd(path);
    std::vector<SiteRow> sites;
    const std::int32_t records = RecordsPresent(table, dataEnd);
    for (std::int32_t record = 0; record < records; ++record) {
        table.GoToRecord(record);
        // The fields of a record cut short that lie wholly in the file; the others stay empty.
        const std::int64_t bytesThere = dataEnd - table.Header().RecordOffset(record);
        SiteRow& row = sites.emplace_back();
        for (int column = 0; column < kSiteColumns; ++column) {
            const char* name = kSiteFields[column].name;
            if (FieldEnd(table, name) <= bytesThere) row[column] = FromCp1250(table.GetField(name));
        }
    }
    table.Close();
    return sites;
}

// The text fields are the key fields.
std::vector<NewField> NewSiteFields() {
    std::vector<NewField> fields;
    for (const SiteField& field : kSiteFields)
        fields.push_back({field.name, field.type, field.length, field.places, field.type == 'C'});
    return fields;
}

bool IsSite(const SiteRow& row) {
    return !row[0].trimmed().isEmpty();
}

void SetSiteFields(TqdDBF& table, const SiteRow& row) {
    for (int column = 0; column < kSiteColumns; ++column) {
        const SiteField& field = kSiteFields[column];
        table.SetField(field.name,
                       field.type == 'C' ? ToCp1250(row[column]) : RegisterNumberText(row[column]));
    }
}

// Writes the site rows as a new table at `path`; false when the engine reported an
// error or a record is missing.
bool WriteSites(const std::string& path, const std::vector<SiteRow>& rows, int sites, TqdDBF& table,
                const EngineReports& reports) {
    CreateEmptyTable(table, path, NewSiteFields());
    if (reports.Failed()) return false;
    table.SetFileName(path);
    if (!table.Open()) return false;
    for (const SiteRow& row : rows) {
        if (!IsSite(row)) continue;
        SetSiteFields(table, row);
        table.Append();
    }
    const bool complete = table.RecordCount() == sites;
    table.Close();
    return complete && !reports.Failed();
}

// Writes the new register at `workPath` and reads it back whole; the engine's
// reports are shown as they come.
bool WriteComplete(const QString& workPath, const std::vector<SiteRow>& rows, Messages& messages) {
    const auto sites = static_cast<int>(std::count_if(rows.begin(), rows.end(), IsSite));
    TqdDBF table;
    EngineReports reports(table, messages);
    try {
        if (!WriteSites(workPath.toStdString(), rows, sites, table, reports)) return false;
        TqdDBF check;
        EngineReports checkReports(check, messages);
        const auto stored = ReadSites(check, workPath, RegisterAccess::Reading);
        return stored && static_cast<int>(stored->size()) == sites && !checkReports.Failed();
    } catch (const std::exception& error) {
        reports.Fail(QString::fromLocal8Bit(error.what()));
        return false;
    }
}

// Moves a damaged register out of the way, under a name that says so and
// when ("VKM-poskozeny-20261217-101500.DBF"); the new name, or empty after showing why not.
QString SetAside(const QString& path, const QDateTime& now, Messages& messages) {
    const QFileInfo damaged(path);
    const QString stem =
        damaged.dir().filePath(damaged.completeBaseName() + QStringLiteral("-poskozeny-") +
                               now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString suffix = u'.' + damaged.suffix();
    QFile file(path);
    for (int n = 1; n <= kSetAsideAttempts; ++n) {
        const QString aside = n == 1 ? stem + suffix : stem + QStringLiteral("-%1").arg(n) + suffix;
        if (QFileInfo::exists(aside)) continue;
        if (file.rename(aside)) return aside;
        break;
    }
    messages.Error(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return {};
}

// Replacing by rename would go past the read-only mark the user (or Windows) put on it.
bool RefusedAsReadOnly(const QString& path, Messages& messages) {
    if (!ReadOnlyFile(path)) return false;
    messages.Error(QStringLiteral("%1: %2").arg(
        QDir::toNativeSeparators(path),
        QString::fromStdString(std::make_error_code(std::errc::permission_denied).message())));
    return true;
}

bool ReplaceRegister(const QString& path, const std::vector<SiteRow>& rows, Messages& messages,
                     const QDateTime& now) {
    FileReplacement replacement(path);
    if (RefusedAsReadOnly(replacement.Target(), messages)) return false;
    if (replacement.WorkPath().isEmpty()) {
        messages.Error(replacement.Error());
        return false;
    }
    if (!WriteComplete(replacement.WorkPath(), rows, messages)) return false;
    const QString target = replacement.Target();
    // Nothing the user had is lost: a register that cannot be read whole is kept under
    // another name.
    QString aside;
    if (Damaged(target)) {
        aside = SetAside(target, now, messages);
        if (aside.isEmpty()) return false;
    }
    if (!replacement.Commit()) {
        messages.Error(replacement.Error());
        if (!aside.isEmpty()) QFile::rename(aside, target);
        return false;
    }
    if (!aside.isEmpty()) {
        messages.Info(
            QStringLiteral("Soubor VKM.DBF nešlo celý přečíst, a proto byl uschován jako %1.")
                .arg(QDir::toNativeSeparators(aside)));
    }
    return true;
}

}  // namespace

QString SiteRegisterPath(const QString& programDir) {
    return ProgramFilePath(programDir, QStringLiteral("VKM.DBF"));
}

QString RegisterMissingText() {
    return QStringLiteral("Nanalezen soubor VKM.DBF");
}

std::optional<double> ParseRegisterNumber(const QString& text) {
    std::string number = text.trimmed().toStdString();
    if (number.empty()) return 0.0;
    if (const auto comma = number.find(','); comma != std::string::npos) number[comma] = '.';
    const char* begin = number.data();
    const char* const end = begin + number.size();
    if (*begin == '+' && ++begin != end && *begin == '-') return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string RegisterNumberText(const QString& cell) {
    std::array<char, 400> digits{};  // room for the widest double in fixed notation
    const double value = ParseRegisterNumber(cell).value_or(0.0);
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, kNumberPlaces);
    std::string textOfValue(digits.data(), result.ptr);
    if (textOfValue.size() < kNumberWidth)
        textOfValue.insert(0, kNumberWidth - textOfValue.size(), ' ');
    return textOfValue;
}

std::optional<std::vector<SiteRow>> LoadSites(const QString& path, RegisterAccess access) {
    TqdDBF table;
    return ReadSites(table, path, access);
}

bool SaveSites(const QString& path, const std::vector<SiteRow>& rows, Messages& messages,
               const QDateTime& now) {
    if (ReplaceRegister(path, rows, messages, now)) return true;
    messages.Info(kNotSaved);
    return false;
}

}  // namespace vkm
