#pragma once
// The tool's messages: its own and the table component's, all to the error stream,
// each naming the file concerned.
#include <ostream>
#include <string>

#include "dbf/TqdDBF.h"

namespace vkm::dbftool {

class Reports {
  public:
    Reports(std::ostream& err, std::string file) : err_(err), file_(std::move(file)) {}

    void Error(const std::string& message) {
        err_ << "vkm-dbf: " << file_ << ": " << message << '\n';
        failed_ = true;
    }
    void Warning(const std::string& message) {
        err_ << "vkm-dbf: " << file_ << ": warning: " << message << '\n';
    }
    // Sends the table's OnError / OnWarn here.
    void Attach(dbf::TqdDBF& table) {
        table.OnError = [this](dbf::TqdDBF&, const std::string& m) { Error(m); };
        table.OnWarn = [this](dbf::TqdDBF&, const std::string& m) { Warning(m); };
    }
    bool Failed() const { return failed_; }

  private:
    std::ostream& err_;
    std::string file_;
    bool failed_ = false;
};

}  // namespace vkm::dbftool
