#pragma once
// check and repair of a table's memo store: the entries read from its start, and the
// bytes after them that are no whole entry, which hide every entry stored after them.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "Reports.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

struct MemoStoreState {
    bool exists = false;
    std::string problem;  // empty when the store is whole
    std::int32_t entries = 0;
};

MemoStoreState LookAtMemoStore(dbf::TqdDBF& table);

// Where the store is damaged: keeps a copy of it, cuts off what is no whole entry and
// says so on `out`; a failure goes to `reports`.
void RepairMemoStore(dbf::TqdDBF& table, std::ostream& out, Reports& reports);

}  // namespace vkm::dbftool
