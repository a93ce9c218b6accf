/*
 * Builds a small table with an index and a memo entry in an in-memory file layer, and boils the
 * table tool's output about it down to short strings that tests can compare. PutMemoryTable sets
 * up a UsingFiles for its own commands; Contents and CheckedOrRepaired take just a path, so a
 * caller needs its own in force around them. LockFlagSet runs no command and reads the stored
 * bytes directly.
 */
#include "MemoryTable.h"

#include <sstream>
#include <stdexcept>

namespace vkm::dbf::testing {
namespace {

// The first part of every line of `text` up to `separator`, or after it with `after`.
std::string Parts(const std::string& text, char separator, bool after) {
    std::string parts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Without a separator `at` is npos, and at + 1 wraps to 0, so the line is kept whole in
        // both modes.
        const std::size_t at = line.find(separator);
        std::string part = after ? line.substr(at + 1) : line.substr(0, at);
        // A part of spaces only becomes empty: npos + 1 is 0, and the erase starts there.
        part.erase(part.find_last_not_of(' ') + 1);
        parts += " " + part;
    }
    return parts;
}

}  // namespace

void PutMemoryTable(MemoryFiles& files) {
    const UsingFiles using_(files);
    files.Put(kMemorySource, "memo bytes");
    const Outcome created = RunTool({"create", kMemoryTable, "K:C:8:idx=K.IDX", "V:C:10"},
                                    "deleted,K,V\n,A,1\n,B,2\n*,C,3\n");
    const Outcome stored = RunTool({"memo", kMemoryTable, "store", "1", kMemorySource});
    if (created.code != 0 || stored.code != 0)
        throw std::runtime_error("cannot set up the table: " + created.err + stored.err);
    files.SyncAll();
}

std::string Contents(const std::string& table) {
    const Outcome dump = RunTool({"dump", "--no-deleted", "--fields", "K", table});
    const Outcome memo = RunTool({"memo", table, "list"});
    std::string present;  // memo entries not deleted
    std::istringstream entries(memo.out);
    for (std::string line; std::getline(entries, line);)
        if (line.find(" deleted") == std::string::npos) present += line + "\n";
    // Drops the line of column names; output without a line break is kept whole.
    const std::string records = dump.out.substr(dump.out.find('\n') + 1);
    return (dump.code == 0 ? "" : "(dump fails)") + Parts(records, ',', true) + " |" +
           (memo.code == 0 ? "" : " (memo list fails)") + Parts(present, ' ', false);
}

bool LockFlagSet(const MemoryFiles& files, const std::string& table) {
    const auto bytes = files.Get(table);
    // An absent file, or one too short to hold byte 14, counts as not locked.
    return bytes && bytes->size() > 14 && (*bytes)[14] != 0;
}

std::string CheckedOrRepaired(const std::string& table) {
    const Outcome check = RunTool({"check", table});
    if (check.code == 0) return "";
    const Outcome repair = RunTool({"repair", table});
    const Outcome again = RunTool({"check", table});
    if (repair.code == 0 && again.code == 0) return "";
    return "check:\n" + check.out + check.err + "repair:\n" + repair.out + repair.err +
           "check after repair:\n" + again.out + again.err;
}

}  // namespace vkm::dbf::testing
