// CQuKGroupOutlineView: the wizards' group outlines. A mouse press is passed on as a single click,
// so a double click is two single clicks (never an edit or a fold).
#pragma once

#include <QTreeView>

class CQuKGroupOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CQuKGroupOutlineView(QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
