/*
 * Lets the data routines drive the main window through the DataView interface without knowing its
 * widgets. Each call acts directly on the form's controls and the adapter keeps no state of its
 * own, so handlers can make a fresh one per click.
 */
#include "app/MainFormDataView.h"

#include "app/MainForm.h"

namespace vkm {

void MainFormDataView::ShowGauge(int maximum) {
    form_.Gauge1->setRange(0, maximum);
    form_.Gauge1->show();
}

void MainFormDataView::SetGaugeProgress(int value) {
    form_.Gauge1->setValue(value);
}

void MainFormDataView::HideGauge() {
    form_.Gauge1->hide();
    // Back to zero, so that the next ShowGauge does not open on the old progress.
    form_.Gauge1->setValue(0);
}

void MainFormDataView::RepaintWindow() {
    form_.repaint();
}

void MainFormDataView::SetSiteEntries(const QStringList& entries) {
    // Clearing also drops the selection, so SelectedSite gives -1 until a site is picked again.
    form_.ListBox1->clear();
    form_.ListBox1->addItems(entries);
}

int MainFormDataView::SelectedSite() const {
    const QList<QListWidgetItem*> selected = form_.ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : form_.ListBox1->row(selected.first());
}

void MainFormDataView::SetExportChoiceEnabled(bool enabled) {
    form_.ListBox1->setEnabled(enabled);
    // Disabling leaves the list visible, only greyed.
    if (enabled) form_.ListBox1->show();
    for (QWidget* control :
         {static_cast<QWidget*>(form_.RB1), static_cast<QWidget*>(form_.RB2),
          static_cast<QWidget*>(form_.Label6), static_cast<QWidget*>(form_.Label7)}) {
        control->setEnabled(enabled);
    }
}

bool MainFormDataView::DbfChosen() const {
    return form_.RB1->isChecked();
}

void MainFormDataView::SetSaveEnabled(bool enabled) {
    // UloBtnClick reads this state after saving: a disabled button there means the save finished
    // and the data get linked to the site.
    form_.UloBtn->setEnabled(enabled);
}

void MainFormDataView::SetSaveDefault(bool isDefault) {
    form_.UloBtn->setDefault(isDefault);
}

void MainFormDataView::ShowLoadedData(const QString& text) {
    form_.LoadedData->setText(text);
    form_.LoadedData->setToolTip(text);
}

}  // namespace vkm
