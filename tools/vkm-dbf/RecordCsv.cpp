/*
 * Header and records walk the same field list, so columns line up. Table, codec and stream are
 * held by reference and must outlive the object; the caller loads each record before WriteCurrent.
 */
#include "RecordCsv.h"

#include "Csv.h"

namespace vkm::dbftool {

RecordCsv::RecordCsv(dbf::TqdDBF& table, std::vector<int> fields, const TextCodec& codec,
                     std::ostream& out)
    : table_(table), fields_(std::move(fields)), codec_(codec), out_(out) {}

void RecordCsv::WriteHeader() {
    CsvRow row{"deleted"};
    for (const int i : fields_) row.push_back(codec_.ToUtf8(table_.FieldDef(i).Name()));
    out_ << CsvLine(row);
}

void RecordCsv::WriteCurrent() {
    CsvRow row{table_.CurrentRecDeleted() ? "*" : ""};
    for (const int i : fields_) row.push_back(codec_.ToUtf8(table_.FieldText(i)));
    out_ << CsvLine(row);
}

}  // namespace vkm::dbftool
