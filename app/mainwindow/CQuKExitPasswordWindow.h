// The window that asks for the setup's password before the changes are saved on the way out.
#pragma once

#include "KvtPasswordPrompt.h"

#include <memory>

namespace Ui {
class CQuKExitPasswordWindow;
}

class CQuKExitPasswordWindow : public KvtPasswordPrompt {
    Q_OBJECT
public:
    explicit CQuKExitPasswordWindow(QWidget* parent = nullptr);
    ~CQuKExitPasswordWindow() override;

private:
    std::unique_ptr<Ui::CQuKExitPasswordWindow> m_ui;
};
