#pragma once
// Qt's own texts (the buttons of the save dialog and of the boxes, "Ano", "Ne", "Uložit";
// the command line's help and its complaints) in Czech, as the rest of the program.
class QTranslator;

namespace vkm {

// Installs Qt's Czech translation: the one shipped beside the program (its "translations"
// folder, as on Windows) first, else Qt's own. Owned by the application; deleting it
// uninstalls it. Nothing when neither is found: Qt then speaks English.
QTranslator* InstallQtTranslation();

}  // namespace vkm
