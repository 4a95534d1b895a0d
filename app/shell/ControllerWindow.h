// A window of a window controller: its close box asks the controller (closeRequested), which
// decides; the window never closes itself.
#pragma once

#include <QCloseEvent>
#include <QWidget>

class KvtControllerWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Closes the window for good (the controller's decision), without asking again.
    void closeNow()
    {
        m_closing = true;
        close();
        m_closing = false;
    }

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (m_closing) {
            event->accept();
            return;
        }
        event->ignore();
        emit closeRequested();
    }

private:
    bool m_closing = false;
};
