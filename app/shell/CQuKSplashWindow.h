// The launch window: frameless, above other windows, with the start-up progress, a status text
// and the version line.
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class CQuKSplashWindow;
}

class CQuKSplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit CQuKSplashWindow(QWidget* parent = nullptr);
    ~CQuKSplashWindow() override;

    QProgressBar* progressBar() const;
    QLabel* controllerText() const;
    QLabel* versionText() const;

private:
    std::unique_ptr<Ui::CQuKSplashWindow> m_ui;
};
