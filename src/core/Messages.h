#pragma once
// Every box the user sees goes through this interface: the program shows real
// dialogs, tests record the texts.
#include <QString>

namespace vkm {

struct SaveFileRequest {
    QString suggestedName;  // offered file name, may be empty
    QString defaultSuffix;  // "dbf" or "odb", added to a name that does not end in it
    QString filter;         // e.g. "Dbase (*.dbf)"

    // `name` ending in "." + defaultSuffix, in any letter case: a name with another dot in
    // it ("Č.Buděj") gets the suffix too.
    QString WithSuffix(const QString& name) const {
        if (defaultSuffix.isEmpty()) return name;
        const QString ending = u'.' + defaultSuffix;
        return name.endsWith(ending, Qt::CaseInsensitive) ? name : name + ending;
    }
};

class Messages {
  public:
    virtual ~Messages() = default;
    // Information box with OK, its top-left corner at the main window's left + 80, top + 50.
    virtual void Info(const QString& text) = 0;
    // Yes/No box titled "Pozor", no icon; true for Yes.
    virtual bool Confirm(const QString& text) = 0;
    // Save dialog that asks before overwriting; the chosen path, ending in the request's
    // suffix, or empty when cancelled.
    virtual QString AskSaveFile(const SaveFileRequest& request) = 0;
    // Open dialog for an existing file; the chosen path, or empty when cancelled. Where
    // nobody can be asked, nothing is chosen.
    virtual QString AskOpenFile(const QString& /*filter*/) { return {}; }
    // Error and warning boxes (the table engine's reports, system errors).
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
};

}  // namespace vkm
