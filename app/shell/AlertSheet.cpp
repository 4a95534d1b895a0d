/*
 * Builds a message box from translation keys, opens it without blocking and turns the way it was
 * dismissed into an answer code. MakeBox gives the buttons object names and AnswerOf reads them
 * back, so a name must change in both places together.
 */
#include "AlertSheet.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox* MakeBox(QWidget* parent, const AlertTexts& texts)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QString::fromUtf8(texts.message));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(qtTrId(texts.title));
    box->setText(qtTrId(texts.title));
    box->setInformativeText(qtTrId(texts.message));
    QPushButton* def = box->addButton(qtTrId(texts.defaultButton), QMessageBox::AcceptRole);
    def->setObjectName("defaultButton");
    box->setDefaultButton(def);
    // The escape button settles what Escape answers: 0 when there is an alternate button, 1 when
    // the default button stands alone.
    if (texts.alternateButton != nullptr) {
        QPushButton* alt = box->addButton(qtTrId(texts.alternateButton), QMessageBox::RejectRole);
        alt->setObjectName("alternateButton");
        box->setEscapeButton(alt);
    } else {
        box->setEscapeButton(def);
    }
    if (texts.otherButton != nullptr)
        box->addButton(qtTrId(texts.otherButton), QMessageBox::DestructiveRole)->setObjectName("otherButton");
    return box;
}

int AnswerOf(const QMessageBox* box)
{
    const QAbstractButton* clicked = box->clickedButton();
    // No button is recorded, as when code closes the box: the answer is then the escape button's.
    if (clicked == nullptr)
        return box->escapeButton() != nullptr && box->escapeButton()->objectName() == "alternateButton" ? 0 : 1;
    if (clicked->objectName() == "defaultButton")
        return 1;
    if (clicked->objectName() == "alternateButton")
        return 0;
    return -1;
}

} // namespace

QMessageBox* ShowAlertSheet(QWidget* window, const AlertTexts& texts, std::function<void(int answer)> done)
{
    QMessageBox* box = MakeBox(window, texts);
    box->setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The int is ignored because it does not identify custom buttons in a portable way; the
    // clicked button does.
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        if (done)
            done(AnswerOf(box));
    });
    box->open();
    return box;
}
