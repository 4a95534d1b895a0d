// The SPL reference window: the sound pressure level (dB SPL) that stands for the level display's
// reference, typed or stepped, whether the level is shown as SPL, the test signal on the
// reference loudspeaker, Find Next (the next monitor becomes the reference), OK and Cancel.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;

namespace Ui {
class CQuKSPLReferenceWindow;
}

// The reference level's range, dB SPL.
inline constexpr double kSPLReferenceMin = 50.0;
inline constexpr double kSPLReferenceMax = 100.0;

// A level as the window keeps it: rounded to half a dB toward zero, then held to 50..100.
// Nothing for a value that is not finite.
std::optional<double> KvtSPLReferenceLevel(double value);
// The typed text as a level (a ',' taken as '.'); nothing for text that is no finite number.
std::optional<double> KvtParseSPLReference(const QString& text);

class CQuKSPLReferenceWindow : public QWidget {
    Q_OBJECT
public:
    explicit CQuKSPLReferenceWindow(QWidget* parent = nullptr);
    ~CQuKSPLReferenceWindow() override;

    // The level shown in the text ("%.1f") and the stepper.
    void showLevel(double level);
    // The text's level, kept to the range; the last level shown when the text is none.
    double typedLevel() const;
    double counterLevel() const;
    // The stepper's value shown in the text.
    void showCounterInText();

    QLineEdit* text() const;
    QDoubleSpinBox* counter() const;
    QCheckBox* useButton() const;
    QCheckBox* testButton() const;
    QAbstractButton* findNextButton() const;
    QAbstractButton* okButton() const;
    QAbstractButton* cancelButton() const;
    void setBusy(bool busy);

signals:
    void textEdited(); // Return in the text
    void counterChanged();
    void testToggled();
    void findNextClicked();
    void okClicked();
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::CQuKSPLReferenceWindow> m_ui;
    double m_shown = 70.0;
};
