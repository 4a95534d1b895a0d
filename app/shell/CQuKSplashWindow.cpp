/*
 * Builds the launch window at a fixed size and hands out its progress bar and two labels for the
 * caller to update.
 */
#include "CQuKSplashWindow.h"

#include "ui_CQuKSplashWindow.h"

#include <QIcon>

CQuKSplashWindow::CQuKSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::CQuKSplashWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pLaunchWindow");
    m_ui->m_pIcon->setPixmap(QIcon(":/kvt/kvt.png").pixmap(64, 64));
    setWindowOpacity(1.0);
    // Comes after the pixmap, which can change the size hint; 460 by 200 is the least size in each
    // direction.
    setFixedSize(sizeHint().expandedTo(QSize(460, 200)));
}

CQuKSplashWindow::~CQuKSplashWindow() = default;

QProgressBar* CQuKSplashWindow::progressBar() const { return m_ui->m_pProgressBar; }
QLabel* CQuKSplashWindow::controllerText() const { return m_ui->m_pControllerText; }
QLabel* CQuKSplashWindow::versionText() const { return m_ui->m_VersionText; }
