// A filter field of the acoustic editor's subwoofer window. A click is the field's first, then it
// unborders the selection text and selects the field's filter: the system controller's
// selectNotchDown, which the acoustic editor installs (SetSelectNotchDown); without it a click
// selects nothing. Page Up and Page Down, and Up and Down while the selection text is bordered,
// move the field's own slider by one, then "Click" is posted (the setup has changed).
#pragma once

#include <QLineEdit>

#include <functional>

class CQuKSelectedText;
class QAbstractSlider;

class CQuKEditFieldText : public QLineEdit {
    Q_OBJECT
public:
    using NotchHandler = std::function<void(CQuKEditFieldText* field)>;

    explicit CQuKEditFieldText(QWidget* parent = nullptr);

    // The filter's slider the keys move.
    void setSlider(QAbstractSlider* slider) { m_pSlider = slider; }
    QAbstractSlider* slider() const { return m_pSlider; }
    void setSelectionText(CQuKSelectedText* text) { m_pText = text; }

    // The acoustic editor's filter selection for a click on a subwoofer filter field (GUI thread;
    // an empty handler removes it).
    static void SetSelectNotchDown(NotchHandler handler);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The filter selection of this kind of field.
    virtual void selectNotch();

private:
    QAbstractSlider* m_pSlider = nullptr;
    CQuKSelectedText* m_pText = nullptr;
};
