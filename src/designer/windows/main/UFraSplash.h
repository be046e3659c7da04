#pragma once

// The start page shown while no label is open: five actions and the
// recent files, newest first.

#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class TSettings;

// Where row `row` of the recent files goes on a frame `frameWidth` wide:
// the arrow image of `imageSize` and the file name beside it, 22 pixels
// per row from y = 215, both kept at the right edge.
struct TRecentRowGeometry {
    QRect Arrow;
    QRect Label;
};
TRecentRowGeometry RecentRowGeometry(int frameWidth, int row, QSize imageSize);

inline constexpr int kRecentRowTag = 100;

class TFraSplash : public QWidget {
    Q_OBJECT
public:
    // The actions of the five buttons: exit, open, settings, new, database
    // manager.
    TFraSplash(const std::vector<QAction*>& buttons, TSettings* settings, QWidget* parent = nullptr);

    // Opens a recent file (true when opened).
    std::function<bool(const QString& path)> OpenFile;

    void ShowRecentFiles();
    void AddRecentFileLink(const QString& path);
    void ClearRecentFileLinks();
    void RecentFileClick(const QString& path);
    int LinkCount() const { return FLinkCount; }
    // The rows' name labels, in order.
    std::vector<QLabel*> RecentLabels() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeRows();
    TSettings* FSettings;
    int FLinkCount = 0;
    QLabel* FLogo;
    QLabel* FRecentTitle;
    QLabel* FRecentHint;
};
