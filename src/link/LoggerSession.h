#pragma once
// What an exchange with the logger works on: the link, what is known of the logger, the
// settings that name its port (and say whether this is service mode), where the user is
// told, and the local clock. The program holds one for its whole run.
#include "core/Clock.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "link/LoggerStatus.h"
#include "link/SerialLink.h"

namespace vkm {

struct LoggerSession {
    SerialLink& link;
    LoggerStatus& status;
    const Settings& settings;
    Messages& messages;
    const Clock& now;
};

}  // namespace vkm
