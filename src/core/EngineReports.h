#pragma once
// Shows the table engine's own reports in the program's error and warning boxes and
// remembers whether an error came, so a caller can tell a table written in full from
// one the engine gave up on.
#include <QString>
#include <string>

#include "core/Messages.h"
#include "core/Text1250.h"
#include "dbf/TqdDBF.h"

namespace vkm {

class EngineReports {
  public:
    EngineReports(dbf::TqdDBF& table, Messages& messages) : table_(table), messages_(messages) {
        table.OnError = [this](dbf::TqdDBF&, const std::string& message) {
            Fail(FromCp1250(message));
        };
        table.OnWarn = [this](dbf::TqdDBF&, const std::string& message) {
            messages_.Warning(FromCp1250(message));
        };
    }
    // The table may outlive this object: later reports go to the default boxes.
    ~EngineReports() {
        table_.OnError = nullptr;
        table_.OnWarn = nullptr;
    }
    EngineReports(const EngineReports&) = delete;
    EngineReports& operator=(const EngineReports&) = delete;

    // An error of the caller's own, shown like the engine's.
    void Fail(const QString& reason) {
        failed_ = true;
        messages_.Error(reason);
    }
    bool Failed() const { return failed_; }

  private:
    dbf::TqdDBF& table_;
    Messages& messages_;
    bool failed_ = false;
};

}  // namespace vkm
