// vkm-cli: the main job of the service tool from a script. See Cli.h for the commands.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "Cli.h"
#include "core/QtTranslation.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The same per-user data folder, and so the same download archive, as the window program.
    QCoreApplication::setApplicationName(QStringLiteral("vkm"));
    // Qt's own words (the help's headings, an unknown option) in Czech, as the program's.
    vkm::InstallQtTranslation();
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // a file written to standard output stays unchanged
#endif
    QTextStream out(stdout);
    QTextStream err(stderr);
    return vkm::cli::Run(QCoreApplication::arguments(), {out, err, isatty(fileno(stderr)) != 0});
}
