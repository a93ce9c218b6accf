#include "data/SiteRegister.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "app/Messages.h"
#include "app/Text1250.h"
#include "data/EngineReports.h"
#include "data/FileReplacement.h"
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
const QString kNotSaved =
    QStringLiteral("Soubor VKM.DBF nebyl uložen, jeho dosavadní obsah zůstal beze změny.");

// The header's record count, but no more records than the file holds: a damaged
// count must not make up millions of rows.
std::int64_t RecordsPresent(const TqdDBF& table, const QString& path) {
    const std::int64_t recordLength = std::max<std::int64_t>(table.Header().RecordLength(), 1);
    const std::int64_t recordBytes = QFileInfo(path).size() - table.Header().HeaderLength();
    return std::clamp<std::int64_t>(recordBytes / recordLength, 0, table.RecordCount());
}

std::optional<std::vector<SiteRow>> ReadSites(TqdDBF& table, const QString& path) {
    table.SetFileName(path.toStdString());
    if (!table.Open()) return std::nullopt;
    std::vector<SiteRow> sites;
    table.First();
    for (std::int64_t record = RecordsPresent(table, path); record > 0; --record) {
        SiteRow& row = sites.emplace_back();
        for (int column = 0; column < kSiteColumns; ++column) {
            row[column] = FromCp1250(table.GetField(kSiteFields[column].name));
        }
        table.Next();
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
        const auto stored = ReadSites(check, workPath);
        return stored && static_cast<int>(stored->size()) == sites && !checkReports.Failed();
    } catch (const std::exception& error) {
        reports.Fail(QString::fromLocal8Bit(error.what()));
        return false;
    }
}

bool ReplaceRegister(const QString& path, const std::vector<SiteRow>& rows, Messages& messages) {
    FileReplacement replacement(path);
    if (replacement.WorkPath().isEmpty()) {
        messages.Error(replacement.Error());
        return false;
    }
    if (!WriteComplete(replacement.WorkPath(), rows, messages)) return false;
    if (!replacement.Commit()) {
        messages.Error(replacement.Error());
        return false;
    }
    return true;
}

}  // namespace

QString SiteRegisterPath(const QString& programDir) {
    return programDir + QStringLiteral("VKM.DBF");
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

std::optional<std::vector<SiteRow>> LoadSites(const QString& path) {
    TqdDBF table;
    return ReadSites(table, path);
}

bool SaveSites(const QString& path, const std::vector<SiteRow>& rows, Messages& messages) {
    if (ReplaceRegister(path, rows, messages)) return true;
    messages.Info(kNotSaved);
    return false;
}

}  // namespace vkm
