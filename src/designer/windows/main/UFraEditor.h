#pragma once

// The working area of an open label: the tool bars on their band
// container, the alignment/order/rotation tools, the object palette and
// the page view the design surface draws on.

#include "UEditorModel.h"

#include <QWidget>

#include <vector>

class QAction;
class QScrollArea;
class QSplitter;
class QToolBar;
class QVBoxLayout;
class TActionCatalog;
class TPageScrollBar;
class TPageView;
class TSettings;
class TUIHandler;
class TZoomBox;
enum class TActionId : int;

// Tool bars at free positions, moved by their grips. The positions are
// the bars' own geometry, so they round-trip through "toolbar-pos".
class TControlBar : public QWidget {
    Q_OBJECT
public:
    explicit TControlBar(QWidget* parent = nullptr);
    void AddBar(QToolBar* bar);
    const std::vector<QToolBar*>& Bars() const { return FBars; }
    std::vector<QPoint> Positions() const;
    void SetPositions(const std::vector<QPoint>& positions);
    // Lays the bars out in rows as the frame was designed.
    void DesignLayout(const std::vector<int>& rowStarts);
    void MoveBar(QToolBar* bar, QPoint to);
    int RowHeight() const;

signals:
    void EndBandMove();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
    std::vector<QToolBar*> FBars;
    QToolBar* FDragging = nullptr;
    QPoint FGrabOffset;
};

// The category list of the palette; each button starts a drag carrying
// its object class.
class TObjectPalette : public QWidget {
    Q_OBJECT
public:
    explicit TObjectPalette(QWidget* parent = nullptr);
    void Show(const TPaletteModel& model);
    // The button of that caption, for tests and screenshots.
    QWidget* Button(const QString& caption) const;

private:
    QVBoxLayout* FLayout;
    std::vector<QWidget*> FButtons;
};

class TFraEditor : public QWidget {
    Q_OBJECT
public:
    TFraEditor(TActionCatalog& actions, TSettings* settings, QWidget* parent = nullptr);
    ~TFraEditor() override;

    void AttachUIHandler(TUIHandler* surface);
    // Forgets the surface; called before the surface goes away.
    void DetachUIHandler();
    void RefreshFieldPalette(const QStringList& fieldNames);
    void UpdateScrollMargins();
    void LoadToolbarPositions();
    void SaveToolbarPositions();

    TPageView* PageView() const { return imgPage; }
    TZoomBox* ZoomBox() const { return cboZoom; }
    TControlBar* ControlBar() const { return ctbToolbars; }
    TObjectPalette* Palette() const { return catLabelObjects; }
    const TPaletteModel& PaletteModel() const { return FPalette; }

private:
    QToolBar* makeBar(const char* name, std::initializer_list<int> actions);

    TActionCatalog& FActions;
    TSettings* FSettings;
    TUIHandler* FUIHandler = nullptr;
    TPaletteModel FPalette;
    TControlBar* ctbToolbars;
    TZoomBox* cboZoom;
    TObjectPalette* catLabelObjects;
    TPageView* imgPage;
    TPageScrollBar* scbX;
    TPageScrollBar* scbY;
    QSplitter* splObjectsPanel;
};
