#pragma once
// vkm-cli: the main job of the service tool from a script, on the logger core.
//   vkm-cli info --port PORT                              the four status lines
//   vkm-cli download --port PORT [--full] -o SOUBOR.odb   readings to an ODB file (and the archive)
//   vkm-cli export SOUBOR.odb --site OBJEKT [--register VKM.DBF] -o SOUBOR.dbf|.csv|.odb
//   vkm-cli sites [--register VKM.DBF]                    the register's sites
#include <QStringList>
#include <QTextStream>

namespace vkm::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the logger, an answer of it or a file failed
inline constexpr int kExitUsage = 2;   // wrong use of the command line
inline constexpr int kExitNoData = 3;  // the logger answered that it holds no readings

struct Streams {
    QTextStream& out;
    QTextStream& err;
    bool errIsTerminal = false;  // a progress bar is drawn on err only then
};

// `arguments` with the program name first, as QCoreApplication::arguments() gives them.
int Run(const QStringList& arguments, Streams streams);

}  // namespace vkm::cli
