// The floating dB display: a small panel above every other window that shows the main level in
// large figures ("-30.0 dB", "-- dB" while muted) and the setup's name. Its opacity, position and
// visibility are kept per setup in "dBDisplay.plist" (DbDisplaySettings.h).
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class CQuKdBDisplayPanel;
}

class CQuKdBDisplayPanel : public QWidget {
    Q_OBJECT
public:
    explicit CQuKdBDisplayPanel(QWidget* parent = nullptr);
    ~CQuKdBDisplayPanel() override;

    QLabel* dBValue() const;
    QLabel* setupName() const;

    // "--" at 60 points and "dB" at 40 while muted (value -140), else "%.1f" of `level` at 80
    // points and "dB" at 40.
    void showLevel(float value, double level);
    // The plain text shown ("-30.0 dB", "-- dB").
    QString plainText() const;

signals:
    // The panel was closed from its own close box.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    // The figures of the level last given to showLevel ("--" while muted).
    QString number() const;
    bool muted() const { return m_value == -140.0f; }

    std::unique_ptr<Ui::CQuKdBDisplayPanel> m_ui;
    // Kept as given and formatted only when shown or asked for: the panel is told of every level
    // change, mostly while hidden.
    float m_value = 0.0f;
    double m_level = 0.0;
};
