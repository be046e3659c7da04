#pragma once

// The compiler's preview window: the previewed pages one under the other,
// the page count and a close button. Shown modally; the run goes on when
// the user closes it.

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QScrollArea;

class TFrmCompilerPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCompilerPreview(const std::vector<QImage>& pages, QWidget* parent = nullptr);

    QScrollArea* PageView = nullptr;
    QLabel* lblPages = nullptr;
};

// Shows the window modally; nothing without pages.
void ShowCompilerPreview(const std::vector<QImage>& pages);
