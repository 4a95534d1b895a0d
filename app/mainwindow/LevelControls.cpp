/*
 * Connects the level widgets of a window to one system level through a single adapter object.
 * KvtWireLevelControls makes the adapter and gives it to the fields, the formatter, the selection
 * text, the outline view and the window. From then on their calls pass through it to
 * KvtSystemLevel. Its destructor takes the same pointers out again, so a widget added to the
 * wiring needs its counterpart there.
 */
#include "LevelControls.h"

#include "CQuKMainWindow.h"
#include "CQuKMyTextField.h"
#include "CQuKNumberFormatter.h"
#include "CQuKOutlineView.h"
#include "CQuKSelectedText.h"
#include "LevelControl.h"
#include "SystemLevel.h"
#include "ui_CQuKMainWindow.h"

#include <QPointer>

namespace {

// The system level as the controls see it. It lives as long as the system level; if the window
// outlives it, the window's controls are told it has gone.
class SystemLevelControl : public QObject, public KvtLevelControl {
public:
    // The window is noted now because the destructor cannot ask m_level for it: as a child, this
    // object is deleted by the QObject destructor of the level, when the KvtSystemLevel part is
    // already gone.
    explicit SystemLevelControl(KvtSystemLevel& level)
        : QObject(&level)
        , m_level(level)
        , m_window(level.window())
    {
    }
    ~SystemLevelControl() override
    {
        // QPointer turns null when the window is destroyed first; then there are no widgets left
        // to clear.
        if (m_window.isNull())
            return;
        Ui::CQuKMainWindow* ui = m_window->ui();
        for (CQuKMyTextField* field :
             {ui->m_pMainSliderValue, ui->m_pSlider1Value, ui->m_pSlider2Value, ui->m_pSlider3Value})
            field->setSlider(nullptr);
        // Found by the object name set in KvtWireLevelControls, so the two strings must stay the
        // same.
        if (auto* formatter = m_window->findChild<CQuKNumberFormatter*>("m_pNumberFormatter"))
            formatter->setSystemContrtoller(nullptr);
        ui->m_pSelectedTextCont->setSlider(nullptr);
        ui->m_pGroupOutlineView->setSlider(nullptr);
        m_window->setSlder(nullptr);
    }

    double level() const override { return m_level.level(); }
    void setLevel(double level) override { m_level.setLevel(level); }
    void updateSliderNoSave() override { m_level.updateSliderNoSave(); }
    void mainSliderAction() override { m_level.mainSliderAction(false); }
    void moveMainSlider(int delta) override { m_level.moveMainSlider(delta); }
    void preset(int index) override { m_level.preset(index); }

private:
    KvtSystemLevel& m_level;
    QPointer<CQuKMainWindow> m_window;
};

} // namespace

// `level` must have a window. Call this once per level: each call makes another adapter and
// another formatter of the same name.
KvtLevelControl* KvtWireLevelControls(KvtSystemLevel& level)
{
    auto* control = new SystemLevelControl(level);
    CQuKMainWindow* window = level.window();
    Ui::CQuKMainWindow* ui = window->ui();
    // Shift with 1, 2, 3 in any of the level fields recalls a preset; the formatter goes with the
    // window.
    auto* formatter = new CQuKNumberFormatter(window);
    formatter->setObjectName("m_pNumberFormatter");
    formatter->setSystemContrtoller(control);
    for (CQuKMyTextField* field :
         {ui->m_pMainSliderValue, ui->m_pSlider1Value, ui->m_pSlider2Value, ui->m_pSlider3Value}) {
        field->setSlider(control);
        field->setSelectionText(ui->m_pSelectedTextCont);
        formatter->attach(field);
    }
    ui->m_pSelectedTextCont->setSlider(control);
    ui->m_pGroupOutlineView->setSlider(control);
    ui->m_pGroupOutlineView->setSelectionText(ui->m_pSelectedTextCont);
    window->setSlder(control);
    return control;
}
