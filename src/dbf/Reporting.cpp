// ReportError / ReportWarning and the process-wide reporters used without handlers.
#include <iostream>

#include "dbf/TqdDBF.h"

namespace vkm::dbf {
namespace {

// The kind is moved into the returned closure, so the reporter owns its prefix and outlives this
// call.
Reporter PrintingTo(std::string kind) {
    return [kind = std::move(kind)](const std::string& message) {
        std::cerr << kind << ": " << message << '\n';
    };
}

struct DefaultReporters {
    Reporter error = PrintingTo("Error");
    Reporter warning = PrintingTo("Warning");
};

// Built on the first call, so a report made while other statics are still being constructed finds
// the reporters ready.
DefaultReporters& Defaults() {
    static DefaultReporters reporters;
    return reporters;
}

}  // namespace

// An empty reporter brings the printing one back, so both stay callable and are called without a
// check.
void SetDefaultReporters(Reporter error, Reporter warning) {
    Defaults().error = error ? std::move(error) : PrintingTo("Error");
    Defaults().warning = warning ? std::move(warning) : PrintingTo("Warning");
}

void TqdDBF::ReportError(const std::string& Msg) {
    if (OnError)
        OnError(*this, Msg);
    else
        Defaults().error(Msg);
}

void TqdDBF::ReportWarning(const std::string& Msg) {
    if (OnWarn)
        OnWarn(*this, Msg);
    else
        Defaults().warning(Msg);
}

}  // namespace vkm::dbf
