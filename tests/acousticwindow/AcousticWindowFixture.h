// The common ground of the acoustic-window tests over their fixture `Base` (a main-window fixture
// with `sim` and `studio`): the system setup window opened from the setup on screen, its
// loudspeaker table and a loudspeaker's row in it, and the edits typed or chosen in a window, each
// followed by the test's own `settle()`.
#pragma once

#include "AppFixture.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>

template <class Base>
class AcousticWindowTest : public Base {
protected:
    // True once everything the test's windows and the engine do has settled.
    virtual bool settle() = 0;

    // The setup window opened from the controller's setup (after two status cycles), its table
    // showing at least `rows` loudspeakers, and everything settled.
    void openSetupWindow(int rows)
    {
        ASSERT_TRUE(this->waitCycles(c, 2));
        c->startSystemSetup();
        ASSERT_TRUE(kvt_testing::WaitUntil(
            [&] { return setup() && setup()->isVisible() && table()->model()->rowCount() >= rows; }));
        ASSERT_TRUE(settle());
    }
    CQuKSystemSetupWindow* setup() const { return c->setupWindow(); }
    QTableView* table() const { return setup()->template findChild<QTableView*>("m_pLoudspeakerTableView"); }
    // The table row of the studio's loudspeaker `who` (its text ends with the serial); -1 when none.
    int rowOf(int who) const
    {
        const QString serial = QString::number(this->sim->GetUid(this->studio[size_t(who)]));
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (table()->model()->index(r, 0).data().toString().endsWith(QStringLiteral(", ") + serial))
                return r;
        return -1;
    }
    // Text typed into a field and entered with Return.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(settle());
    }
    // The entry `index` chosen in a combo box as the user does.
    void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
        ASSERT_TRUE(settle());
    }

    CQuKSystemController* c = nullptr;
};
