#pragma once
// "Form5": the calibration window. Its grid holds the range and offset of channels 1-8;
// "Get Call" reads them from the logger, "Set Call" writes the grid's numbers back.
// Created hidden, it keeps its numbers for the whole run; closing only hides it.
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "link/SerialLink.h"

namespace vkm {

class TForm5 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm5(SerialLink& link, QWidget* parent = nullptr);

    QTableWidget* const StringGrid1;
    QPushButton* const Button1;  // "Get Call"
    QPushButton* const Button2;  // "Set Call"

    void FormActivate();
    void Button1Click();
    void Button2Click();

  protected:
    bool event(QEvent* event) override;

  private:
    SerialLink& link_;
};

}  // namespace vkm
