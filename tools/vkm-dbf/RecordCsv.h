#pragma once
// Records printed as CSV the way dump prints them: a first row of "deleted" and the field
// names, then per record "*" or nothing and each value exactly as stored.
#include <ostream>
#include <vector>

#include "TextCodec.h"
#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

class RecordCsv {
  public:
    // Prints fields `fields` (numbers from 1) of `table`.
    RecordCsv(dbf::TqdDBF& table, std::vector<int> fields, const TextCodec& codec,
              std::ostream& out);
    void WriteHeader();
    // The record in the table's buffer.
    void WriteCurrent();

  private:
    dbf::TqdDBF& table_;
    std::vector<int> fields_;
    const TextCodec& codec_;
    std::ostream& out_;
};

}  // namespace vkm::dbftool
