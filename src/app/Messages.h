#pragma once
// Every box the user sees goes through this interface: the program shows real
// dialogs, tests record the texts.
#include <QString>

namespace vkm {

struct SaveFileRequest {
    QString suggestedName;  // offered file name, may be empty
    QString defaultSuffix;  // "dbf" or "odb", added to a name typed without one
    QString filter;         // e.g. "Dbase (*.dbf)"
};

class Messages {
  public:
    virtual ~Messages() = default;
    // Information box with OK, its top-left corner at the main window's left + 80, top + 50.
    virtual void Info(const QString& text) = 0;
    // Yes/No box titled "Pozor", no icon; true for Yes.
    virtual bool Confirm(const QString& text) = 0;
    // Save dialog that asks before overwriting; the chosen path, or empty when cancelled.
    virtual QString AskSaveFile(const SaveFileRequest& request) = 0;
    // Error and warning boxes (the table engine's reports, system errors).
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
};

}  // namespace vkm
