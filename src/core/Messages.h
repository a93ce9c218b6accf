#pragma once
// Every box the user sees goes through this interface: the program shows real
// dialogs, tests record the texts.
#include <QList>
#include <QString>

namespace vkm {

// A further file type the save dialog offers, and the suffix its names end in.
struct SaveFileType {
    QString filter;  // e.g. "CSV pro tabulkový procesor (*.csv)"
    QString suffix;  // e.g. "csv"
};

struct SaveFileRequest {
    QString suggestedName;  // offered file name, may be empty
    QString defaultSuffix;  // "dbf" or "odb", added to a name that does not end in it
    QString filter;         // e.g. "Dbase (*.dbf)"
    // Types offered after the first one; a name the user gives while one of them is picked
    // ends in its suffix.
    QList<SaveFileType> moreTypes{};

    // `name` ending in "." + `suffix`, in any letter case: a name with another dot in it
    // ("Č.Buděj") gets the suffix too.
    static QString WithSuffix(const QString& name, const QString& suffix) {
        if (suffix.isEmpty()) return name;
        const QString ending = u'.' + suffix;
        return name.endsWith(ending, Qt::CaseInsensitive) ? name : name + ending;
    }
    QString WithSuffix(const QString& name) const { return WithSuffix(name, defaultSuffix); }

    // `name` as it is when it ends in the suffix of one of the further types, otherwise
    // with the default suffix.
    QString WithTypeSuffix(const QString& name) const {
        for (const SaveFileType& type : moreTypes) {
            if (name.endsWith(u'.' + type.suffix, Qt::CaseInsensitive)) return name;
        }
        return WithSuffix(name);
    }
};

class Messages {
  public:
    virtual ~Messages() = default;
    // Information box with OK, its top-left corner at the main window's left + 80, top + 50.
    virtual void Info(const QString& text) = 0;
    // Yes/No box titled "Pozor", no icon; true for Yes.
    virtual bool Confirm(const QString& text) = 0;
    // Save dialog that asks before overwriting; the chosen path, ending in the suffix of the
    // type picked, or empty when cancelled.
    virtual QString AskSaveFile(const SaveFileRequest& request) = 0;
    // Open dialog for an existing file, showing `folder` first; the chosen path, or empty
    // when cancelled. Where nobody can be asked, nothing is chosen.
    virtual QString AskOpenFile(const QString& /*filter*/, const QString& /*folder*/) { return {}; }
    // Error and warning boxes (the table engine's reports, system errors).
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
};

}  // namespace vkm
