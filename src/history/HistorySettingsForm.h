#pragma once
// The dialog "Umístění historie": where the history lives now, and the choice between the
// local file and a PostgreSQL server named by a connection string, which "Vyzkoušet" tries.
// "Ulož" accepts a location that can be read; its owner stores it and switches to it.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "history/HistoryKeeper.h"

namespace vkm {

class HistorySettingsForm : public QDialog {
    Q_OBJECT

  public:
    explicit HistorySettingsForm(const HistoryKeeper& history, QWidget* parent = nullptr);

    // The location chosen, as VKMHistorie.set holds it.
    QString Location() const;
    // "Vyzkoušet": opens the chosen history beside the dialog, which stays in use, and says
    // whether it worked.
    void TryClick();
    // "Ulož": closes the dialog accepted, unless the chosen location cannot be read.
    void SaveClick();

    QLabel* CurrentLabel = nullptr;
    QRadioButton* LocalButton = nullptr;
    QRadioButton* ServerButton = nullptr;
    QLineEdit* ServerEdit = nullptr;
    QLabel* ResultLabel = nullptr;
    QPushButton* TryButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

  private:
    // Where the chosen location puts the history, or why it cannot be used.
    HistoryTargetParse Chosen() const;
    void ShowResult(const QString& text);

    const HistoryKeeper& history_;
    // The local choice: the default file, or a file the setting names.
    QString localLocation_;
};

}  // namespace vkm
