#pragma once

// The context menu an object adds its own entries to, without knowing the
// widget that shows it. The design surface hands in one over its menu.

#include <QString>

class QAction;

class TContextMenu {
public:
    virtual ~TContextMenu() = default;

    virtual void AddSeparator() = 0;
    // A new last entry; the menu owns it.
    virtual QAction* AddAction(const QString& caption) = 0;
    // A new last sub-menu; it lives as long as this menu.
    virtual TContextMenu& AddSubMenu(const QString& caption) = 0;
};
