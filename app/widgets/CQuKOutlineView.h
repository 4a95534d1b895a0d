// CQuKOutlineView: the main window's group outline. A mouse press is passed on as a single click
// once the selection text has lost its border (a double click acts as one more single click, never
// as an edit or a fold); Shift with the digit key 1, 2 or 3 recalls that preset; the arrow keys are
// swallowed unless Shift is held; Page Down and Page Up move the main level one position up and
// down. The selected row is drawn white with blue text, without the style's highlight.
//
// What the keys and the mouse act on is given by the window's controller through the setters
// (plain references, not owned); an unset one does nothing.
#pragma once

#include <QTreeView>

#include <functional>

class CQuKOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit CQuKOutlineView(QWidget* parent = nullptr);

    // The main level moved by `positions` (+1 or -1), then applied without marking the setup as
    // changed.
    void setLevelStep(std::function<void(int positions)> step) { m_levelStep = std::move(step); }
    // Preset 1, 2 or 3 recalled.
    void setPresetRecall(std::function<void(int preset)> recall) { m_preset = std::move(recall); }
    // The selection text loses its border.
    void setUnborder(std::function<void()> unborder) { m_unborder = std::move(unborder); }
    // Asked before the user's click or key selects `index`; false refuses the selection.
    void setShouldSelect(std::function<bool(const QModelIndex&)> should) { m_shouldSelect = std::move(should); }

    // The outline's tag (the row its controller selected last).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // The preset (1..3) that a key press with Shift names by its physical digit key; 0 for none.
    static int PresetOfKey(const QKeyEvent* event);

    // The window's layout gives the outline its room: it asks for no more than its minimum.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    std::function<void(int)> m_levelStep;
    std::function<void(int)> m_preset;
    std::function<void()> m_unborder;
    std::function<bool(const QModelIndex&)> m_shouldSelect;
    int m_tag = 0;
};
