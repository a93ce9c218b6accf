#include "data/SiteRegister.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/Messages.h"
#include "dbf/Cp1250.h"
#include "dbf/TqdDBF.h"

namespace vkm {

using dbf::TFieldReq;
using dbf::TqdDBF;
using dbf::TSortByIndex;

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

constexpr std::uint16_t kDataLength = 80;  // sum of the field lengths
constexpr int kNumberWidth = 10;
constexpr int kNumberPlaces = 4;
// The new register is written under this name beside the old one.
constexpr auto kPendingSuffix = ".new";
const QString kNotSaved = QStringLiteral("Soubor VKM.DBF nebyl uložen, jeho dosavadní obsah zůstal beze změny.");

QString FromTable(const std::string& bytes) {
    return QString::fromStdString(text::Cp1250ToUtf8(bytes));
}

std::string ToTable(const QString& cell) {
    return text::Utf8ToCp1250(cell.toStdString());
}

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Passes the engine's reports on to the user and remembers whether any was an error.
class EngineReports {
public:
    explicit EngineReports(Messages& messages) : messages_(messages) {}

    void Attach(TqdDBF& table) {
        table.OnError = [this](TqdDBF&, const std::string& message) { Fail(FromTable(message)); };
        table.OnWarn = [this](TqdDBF&, const std::string& message) { messages_.Warning(FromTable(message)); };
    }
    void Fail(const QString& reason) {
        failed_ = true;
        messages_.Error(reason);
    }
    void Fail() { failed_ = true; }
    bool Failed() const { return failed_; }

private:
    Messages& messages_;
    bool failed_ = false;
};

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
            row[column] = FromTable(table.GetField(kSiteFields[column].name));
        }
        table.Next();
    }
    table.Close();
    return sites;
}

void DefineSiteFields(TqdDBF& table) {
    for (int column = 0; column < kSiteColumns; ++column) {
        const SiteField& field = kSiteFields[column];
        const bool text = field.type == 'C';
        table.DefineField(static_cast<std::uint8_t>(column + 1), field.name, field.type, field.length,
                          field.places, "", text ? TFieldReq::dbfUnique : TFieldReq::dbfDuplicates,
                          text ? TSortByIndex::dbfDescending : TSortByIndex::dbfAscending);
    }
}

bool IsSite(const SiteRow& row) { return !row[0].trimmed().isEmpty(); }

void SetSiteFields(TqdDBF& table, const SiteRow& row) {
    for (int column = 0; column < kSiteColumns; ++column) {
        const SiteField& field = kSiteFields[column];
        table.SetField(field.name,
                       field.type == 'C' ? ToTable(row[column]) : RegisterNumberText(row[column]));
    }
}

// Writes a complete new table at `path`; the number of records written.
int WriteSites(const QString& path, const std::vector<SiteRow>& rows, EngineReports& reports) {
    TqdDBF table;
    reports.Attach(table);
    DefineSiteFields(table);
    table.CreateTable(path.toStdString(), kDataLength, kSiteColumns);
    if (reports.Failed()) return 0;
    table.SetFileName(path.toStdString());
    if (!table.Open()) {
        reports.Fail();
        return 0;
    }
    int written = 0;
    for (const SiteRow& row : rows) {
        if (!IsSite(row)) continue;
        SetSiteFields(table, row);
        table.Append();
        ++written;
    }
    table.Close();
    return written;
}

// The table at `path` opens and holds all `expected` records.
bool HoldsAllSites(const QString& path, int expected, EngineReports& reports) {
    TqdDBF table;
    reports.Attach(table);
    const auto sites = ReadSites(table, path);
    return sites && static_cast<int>(sites->size()) == expected;
}

}  // namespace

QString SiteRegisterPath(const QString& programDir) { return programDir + QStringLiteral("VKM.DBF"); }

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
    if (textOfValue.size() < kNumberWidth) textOfValue.insert(0, kNumberWidth - textOfValue.size(), ' ');
    return textOfValue;
}

std::optional<std::vector<SiteRow>> LoadSites(const QString& path) {
    TqdDBF table;
    return ReadSites(table, path);
}

bool SaveSites(const QString& path, const std::vector<SiteRow>& rows, Messages& messages) {
    const QString pending = path + kPendingSuffix;
    EngineReports reports(messages);
    try {
        const int written = WriteSites(pending, rows, reports);
        if (!reports.Failed() && !HoldsAllSites(pending, written, reports)) reports.Fail();
    } catch (const std::exception& error) {
        reports.Fail(QString::fromLocal8Bit(error.what()));
    }
    if (!reports.Failed()) {
        std::error_code error;
        std::filesystem::rename(FsPath(pending), FsPath(path), error);
        if (error) reports.Fail(QString::fromLocal8Bit(error.message()));
    }
    if (reports.Failed()) {
        QFile::remove(pending);
        messages.Info(kNotSaved);
    }
    return !reports.Failed();
}

}  // namespace vkm
