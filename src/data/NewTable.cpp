/*
 * Registers a list of field descriptions with a table object, numbering them from 1, then has it
 * create the empty table with the summed record length and field count.
 */
#include "data/NewTable.h"

namespace vkm {

using dbf::TFieldReq;
using dbf::TSortByIndex;

void CreateEmptyTable(dbf::TqdDBF& table, const std::string& path,
                      const std::vector<NewField>& fields) {
    int dataLength = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const NewField& field = fields[i];
        table.DefineField(static_cast<std::uint8_t>(i + 1), field.name, field.type, field.length,
                          field.places, "",
                          field.key ? TFieldReq::dbfUnique : TFieldReq::dbfDuplicates,
                          field.key ? TSortByIndex::dbfDescending : TSortByIndex::dbfAscending);
        // The engine takes the sum as 16 bits, so it must not pass 65535.
        dataLength += field.length;
    }
    table.CreateTable(path, static_cast<std::uint16_t>(dataLength),
                      static_cast<std::uint16_t>(fields.size()));
}

}  // namespace vkm
