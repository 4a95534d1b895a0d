// The old-password window: the setup's password asked for before a gated action goes on.
#pragma once

#include "KvtPasswordPrompt.h"

#include <memory>

namespace Ui {
class CQuKPasswordWindowOld;
}

class CQuKPasswordWindowOld : public KvtPasswordPrompt {
    Q_OBJECT
public:
    explicit CQuKPasswordWindowOld(QWidget* parent = nullptr);
    ~CQuKPasswordWindowOld() override;

private:
    std::unique_ptr<Ui::CQuKPasswordWindowOld> m_ui;
};
