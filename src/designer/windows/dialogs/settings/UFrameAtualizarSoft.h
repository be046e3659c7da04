#pragma once

// The update-check frame: five panels of which one shows at a time. The
// designer shows only the checking and the configuration panel.

#include <QWidget>

#include <functional>

class QCheckBox;
class QSpinBox;
class QStackedWidget;
class QTimer;
class TframeConfigProxy;
class TSettings;

enum TUpdateView { uvChecking = 0, uvNotFound = 1, uvNewVersion = 2, uvError = 3, uvConfiguration = 4 };

class TFraUpdateSoftware : public QWidget {
    Q_OBJECT
public:
    TFraUpdateSoftware(TSettings& settings, QWidget* parent = nullptr);

    std::function<void()> OnOK;
    std::function<void()> OnCancel;

    void SetView(TUpdateView state);
    TUpdateView View() const;
    void chkAutoUpdateClick();
    void btnConfigOKClick();
    void btnConfigCancelClick();
    void HideFrame();

    QCheckBox* chkAutoUpdate;
    QSpinBox* spnUpdateInterval;
    TframeConfigProxy* frameConfigProxy;

private:
    TSettings& FSettings;
    QStackedWidget* FPanels;
    // Set up as the frame always was, but nothing starts it.
    QTimer* FAutoCloseTimer;
};
