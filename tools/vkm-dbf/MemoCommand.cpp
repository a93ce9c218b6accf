// memo: the file store beside a table (the table's name with the extension .DBT), into
// which whole files are copied under a number and from which they come back out.
#include <charconv>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "Commands.h"
#include "Reports.h"
#include "Tool.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {
namespace {

// True when `text` is a whole entry number, which goes to `id`.
bool ParseEntryId(const std::string& text, std::int32_t& id) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int Store(dbf::TqdDBF& table, std::int32_t id, const std::string& source, Reports& reports) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(dbf::PathFromUtf8(source), error)) {
        reports.Error("no such file " + source);
        return kExitFailed;
    }
    if (!table.StoreMemoFile(id, source) && !reports.Failed())
        reports.Error("cannot store " + source);
    return reports.Failed() ? kExitFailed : kExitOk;
}

int Extract(dbf::TqdDBF& table, std::int32_t id, std::string target, const std::string& number,
            std::ostream& out, Reports& reports) {
    if (!table.ExtractMemoFile(id, target, std::string::npos)) {
        if (!reports.Failed()) reports.Error("no entry " + number + " to write out as " + target);
        return kExitFailed;
    }
    out << target << '\n';  // the name with the stored extension
    return kExitOk;
}

int Remove(dbf::TqdDBF& table, std::int32_t id, const std::string& number, Reports& reports) {
    if (!table.DeleteMemoFile(id) && !reports.Failed()) reports.Error("no entry " + number);
    return reports.Failed() ? kExitFailed : kExitOk;
}

}  // namespace

int Memo(const std::vector<std::string>& operands, const Options&, const Streams& io) {
    const std::string& file = operands[0];
    const std::string& action = operands[1];
    const std::size_t wanted = action == "store" || action == "extract" ? 4 : 3;
    std::int32_t id = 0;
    const bool idGiven = operands.size() >= 3 && ParseEntryId(operands[2], id);
    if ((action != "store" && action != "extract" && action != "delete") ||
        operands.size() != wanted || !idGiven) {
        io.err << "vkm-dbf: memo: expected FILE store|extract ID PATH, or FILE delete ID\n";
        return kExitUsage;
    }
    Reports reports(io.err, file);
    dbf::TqdDBF table;
    reports.Attach(table);
    table.SetFileName(file);
    if (action == "store") return Store(table, id, operands[3], reports);
    if (action == "extract") return Extract(table, id, operands[3], operands[2], io.out, reports);
    return Remove(table, id, operands[2], reports);
}

}  // namespace vkm::dbftool
