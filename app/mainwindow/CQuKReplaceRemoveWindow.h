// The remove/replace window of the system setup window: the offline loudspeaker picked in the
// loudspeaker table, the choice between removing it from the setup and replacing it by an online
// loudspeaker of the same kind that belongs to no channel, and the table of those candidates.
// The system controller fills it and answers its buttons (InputAndRemoval.cpp).
#pragma once

#include "ControllerWindow.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QStandardItemModel;

namespace Ui {
class CQuKReplaceRemoveWindow;
}

class CQuKReplaceRemoveWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    struct Candidate {
        QString label; // "name, model, serial" as the engine writes it
        QString channel;
        bool subwoofer = false;
    };

    explicit CQuKReplaceRemoveWindow(QWidget* parent = nullptr);
    ~CQuKReplaceRemoveWindow() override;

    Ui::CQuKReplaceRemoveWindow* ui() const { return m_ui.get(); }
    QButtonGroup* matrix() const { return m_pMatrix; }

    // The offline loudspeaker's label and the candidates: replace is chosen when there is one,
    // else remove (and replace cannot be chosen).
    void fill(const QString& offlineLabel, const std::vector<Candidate>& candidates);
    const std::vector<Candidate>& candidates() const { return m_candidates; }
    // The selected candidate's row, -1 with none.
    int selectedCandidate() const;
    // Tag of the chosen radio: 0 remove, 1 replace.
    int chosenTag() const;

signals:
    void candidateSelected(int row);

private:
    std::unique_ptr<Ui::CQuKReplaceRemoveWindow> m_ui;
    QButtonGroup* m_pMatrix = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    std::vector<Candidate> m_candidates;
};
