#pragma once
// The tables the program writes anew, the site register and the DBF export: their fields
// and the empty table they start as.
#include <cstdint>
#include <string>
#include <vector>

#include "dbf/TqdDBF.h"

namespace vkm {

struct NewField {
    std::string name;
    char type;            // 'C' text, 'D' date, 'F' and 'N' numbers
    std::uint8_t length;  // bytes in the record
    std::uint8_t places;  // decimals of a number
    bool key;             // marked unique and descending; other fields duplicates and ascending
};

// Defines `fields` as fields 1, 2, ... and creates the empty table at `path`, its records
// as long as the fields together. The engine reports a failure through its handlers.
void CreateEmptyTable(dbf::TqdDBF& table, const std::string& path,
                      const std::vector<NewField>& fields);

}  // namespace vkm
