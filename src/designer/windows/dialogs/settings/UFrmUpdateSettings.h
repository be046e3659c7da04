#pragma once

// The update settings window: the update-check frame in its
// configuration state.

#include <QDialog>

class TFraUpdateSoftware;
class TSettings;

class TFrmUpdateSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUpdateSettings(TSettings& settings, QWidget* parent = nullptr);
    TFraUpdateSoftware* Frame() const { return FFrame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFraUpdateSoftware* FFrame;
};
