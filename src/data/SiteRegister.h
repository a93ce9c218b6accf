#pragma once
// The site register VKM.DBF: its seven fields, reading every site, and writing the
// register anew so that a failed save never costs the sites already stored.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vkm {

class Messages;

inline constexpr int kSiteColumns = 7;

// One site as the register window shows it: the texts of its seven columns.
using SiteRow = std::array<QString, kSiteColumns>;

struct SiteField {
    const char* name;     // field name in VKM.DBF
    char type;            // 'C' text, 'F' number
    std::uint8_t length;  // bytes in the record
    std::uint8_t places;  // decimals of a number
    const char* caption;  // column caption in the register window
};

// Field i is grid column i.
extern const std::array<SiteField, kSiteColumns> kSiteFields;

// VKM.DBF in `programDir`, also when its name is spelt in other letter case.
QString SiteRegisterPath(const QString& programDir);

// What the user is told when the register cannot be opened.
QString RegisterMissingText();

// A number typed by the user or read from the register: blanks around it are
// ignored and the first comma counts as the decimal point. Empty text is 0;
// anything else that is not one whole finite number gives nothing.
std::optional<double> ParseRegisterNumber(const QString& text);

// A number cell as the register stores it: 4 decimals, point, right-aligned in 10
// characters ("    1.2500"). A cell that is not a number is stored as 0.
std::string RegisterNumberText(const QString& cell);

enum class RegisterAccess {
    // As the program reads it: the engine stamps the date when it closes the table, except
    // on a register the user may not change or one that cannot be read whole (kept as it
    // is for "Ulož" to set aside).
    Reading,
    // Not a byte of the file written (the command line only reads the register).
    WriteNothing,
};

// Every record in file order, each field trimmed; a record cut short by the end of the
// file shows the fields that are wholly there. Nothing when the table cannot be opened
// (the table engine has then reported why, if it knows).
std::optional<std::vector<SiteRow>> LoadSites(const QString& path,
                                              RegisterAccess access = RegisterAccess::Reading);

// Writes the rows whose "Objekt" is not blank, in order, as a new register at `path`.
// The new table is written beside it and replaces it only when complete; on any
// failure the old register stays, the reasons are shown and the answer is false.
// A register there that cannot be read whole (no table, cut short, a record count past
// the end) is not replaced but moved aside, under a name with the moment of saving `now`,
// and the user is told where it went.
bool SaveSites(const QString& path, const std::vector<SiteRow>& rows, Messages& messages,
               const QDateTime& now = QDateTime::currentDateTime());

}  // namespace vkm
