/*
 * Builds the online loudspeakers' window from its generated form; whoever creates it fills in the
 * counts.
 */
#include "CQuKLoudSpeakerOnlineWindow.h"

#include "ui_CQuKLoudSpeakerOnlineWindow.h"

CQuKLoudSpeakerOnlineWindow::CQuKLoudSpeakerOnlineWindow(QWidget* parent)
    : KvtControllerWindow(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::CQuKLoudSpeakerOnlineWindow>())
{
    m_ui->setupUi(this);
}

CQuKLoudSpeakerOnlineWindow::~CQuKLoudSpeakerOnlineWindow() = default;
