// The window of the loudspeakers found online at start-up: the counts of two-way and three-way loudspeakers and of subwoofers, kept up to date by the connection poll.
#pragma once

#include "ControllerWindow.h"

#include <memory>

namespace Ui {
class CQuKLoudSpeakerOnlineWindow;
}

class CQuKLoudSpeakerOnlineWindow : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKLoudSpeakerOnlineWindow(QWidget* parent = nullptr);
    ~CQuKLoudSpeakerOnlineWindow() override;

    Ui::CQuKLoudSpeakerOnlineWindow& ui() const { return *m_ui; }

private:
    std::unique_ptr<Ui::CQuKLoudSpeakerOnlineWindow> m_ui;
};
