// The remove/replace window of the system setup window: the offline loudspeaker picked in the
// loudspeaker table, the choice between removing it from the setup and replacing it by an online
// loudspeaker of the same kind that belongs to no channel, and the table of those candidates.
// The system controller fills it and answers its buttons (InputAndRemoval.cpp).
#pragma once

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

class CQuKReplaceRemoveWindow : public QWidget {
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

    // Asked before the window closes from its close box; false keeps it open.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    void candidateSelected(int row);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::CQuKReplaceRemoveWindow> m_ui;
    QButtonGroup* m_pMatrix = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    std::vector<Candidate> m_candidates;
    std::function<bool()> m_closeGuard;
};
