#pragma once
// The main window's gauge, site list, format choice and "Ulož" as the data routines see them.
#include "data/DataView.h"

namespace vkm {

class TForm1;

class MainFormDataView : public DataView {
  public:
    explicit MainFormDataView(TForm1& form) : form_(form) {}

    void ShowGauge(int maximum) override;
    void SetGaugeProgress(int value) override;
    void HideGauge() override;
    void RepaintWindow() override;
    void SetSiteEntries(const QStringList& entries) override;
    int SelectedSite() const override;
    void SetExportChoiceEnabled(bool enabled) override;
    bool DbfChosen() const override;
    void SetSaveEnabled(bool enabled) override;
    void SetSaveDefault(bool isDefault) override;
    void ShowLoadedData(const QString& text) override;

  private:
    TForm1& form_;
};

}  // namespace vkm
