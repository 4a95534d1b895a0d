// CQuKOutlineView: the main window's group outline. A mouse press is passed on as a single click
// once the selection text has lost its border (a double click acts as one more single click, never
// as an edit or a fold); Shift with the digit key 1, 2 or 3 recalls that preset; the arrow keys are
// swallowed unless Shift is held; Page Up and Page Down move the main level one position up and
// down, applied without marking the setup as changed. The selected row is drawn white with blue
// text, without the style's highlight.
//
// The level, the selection text and the selection rule are plain references (not owned) set by
// the window's owner; an unset one does nothing.
#pragma once

#include <QTreeView>

#include <functional>

class CQuKSelectedText;
class KvtLevelControl;

class CQuKOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CQuKOutlineView(QWidget* parent = nullptr);

    void setSlider(KvtLevelControl* slider) { m_pSlider = slider; }
    void setSelectionText(CQuKSelectedText* text) { m_pText = text; }
    // Asked before the user's click or key selects `index`; false refuses the selection.
    void setShouldSelect(std::function<bool(const QModelIndex&)> should) { m_shouldSelect = std::move(should); }

    // The outline's tag (the row its controller selected last).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The window's layout gives the outline its room: it asks for no more than its minimum.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    KvtLevelControl* m_pSlider = nullptr;
    CQuKSelectedText* m_pText = nullptr;
    std::function<bool(const QModelIndex&)> m_shouldSelect;
    int m_tag = 0;
};
