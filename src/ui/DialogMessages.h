#pragma once
// The program's message boxes and save dialog, placed as the user expects them.
#include <QPointer>
#include <QWidget>

#include "core/Messages.h"

namespace vkm {

class DialogMessages : public Messages {
  public:
    // The window the boxes belong to and are placed against; may be set late.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    void Info(const QString& text) override;
    bool Confirm(const QString& text) override;
    QString AskSaveFile(const SaveFileRequest& request) override;
    QString AskOpenFile(const QString& filter, const QString& folder) override;
    void Error(const QString& text) override;
    void Warning(const QString& text) override;

  private:
    // The main window while it is on screen; boxes without it stand alone.
    QWidget* Owner() const;

    QPointer<QWidget> mainWindow_;
};

}  // namespace vkm
