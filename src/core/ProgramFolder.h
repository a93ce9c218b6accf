#pragma once
// The folder that holds the program's files (VKM.set, VKM.DBF, VKMServis.set): the
// executable's own folder where the program may write there, as for a copy in a folder of
// the user's; otherwise, for a program installed in /usr/bin or C:\Program Files, the
// user's configuration folder.
#include <QString>

namespace vkm {

struct ProgramFolders {
    QString executableDir;  // the running executable's folder, trailing '/'
    QString userDir;        // the user's configuration folder for the program, trailing '/'
    QString demoRegister;   // the site register installed with the program; may be missing
};

// The folders of this run: the executable's, the user's configuration folder and the demo
// register installed in share/vkm beside the executable's bin folder.
ProgramFolders InstalledProgramFolders();

// A folder of the system, never the program's folder even where it may be written (as
// root): on Linux one under /usr or not owned by the user, on Windows one under Program Files.
bool IsSystemFolder(const QString& folder);

// The executable's folder when it is no system folder and a new file can be created there,
// or a VKM.set there may be rewritten (a folder prepared so on purpose); otherwise the
// user's folder. The
// first time the user's folder is made it gets a copy of the register beside the
// executable, or else of the demo register. When it cannot be made, the executable's
// folder stays (a system folder: the user's all the same), and writing there fails with the
// system's reason as it would anyway.
QString ChooseProgramDir(const ProgramFolders& folders);

// ChooseProgramDir for this run.
QString DefaultProgramDir();

}  // namespace vkm
