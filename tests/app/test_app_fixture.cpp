// The window tests' helpers: the dialog answerer (answer codes and button names, window-modal
// sheets and application-modal panels, what each dialog said) and the cut-off check of the
// window grabs.
#include "AppFixture.h"
#include "DialogAnswerer.h"
#include "Screens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>

namespace {

TEST_F(AppTest, AnswererAnswersSheetsAndPanelsByCodeAndName)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    DialogAnswerer answers;

    // A window-modal sheet, opened without a nested loop; its buttons carry their answer codes.
    auto* sheet = new QMessageBox(QMessageBox::Warning, "Sheet title", "Sheet text", QMessageBox::NoButton, &window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* quit = sheet->addButton("Quit", QMessageBox::AcceptRole);
    QPushButton* stay = sheet->addButton("Stay", QMessageBox::RejectRole);
    QPushButton* other = sheet->addButton("Save first", QMessageBox::ActionRole);
    quit->setProperty("answerCode", 1);
    stay->setProperty("answerCode", 0);
    other->setProperty("answerCode", -1);
    sheet->setDefaultButton(quit);
    // A value that no button carries, so a click that never came shows up as 99.
    int clicked = 99;
    QObject::connect(sheet, &QMessageBox::buttonClicked,
                     [&](QAbstractButton* b) { clicked = b->property("answerCode").toInt(); });
    // Picks "Save first" although "Quit" is the default button, which proves that the code is
    // matched and not simply the default pressed.
    answers.answerNext(-1);
    // open() returns at once; the click happens while waitForAnswered below lets events run.
    sheet->open();
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(clicked, -1);

    // An application-modal panel in a nested loop, answered by its button's name.
    answers.answerNextByName("cancelButton");
    QMessageBox panel(QMessageBox::Information, "Panel title", "Panel text", QMessageBox::Ok | QMessageBox::Cancel);
    // Named before exec(), which blocks in its own loop: both the queued answer and the button
    // name must be in place by then, or nothing would end the loop.
    panel.button(QMessageBox::Cancel)->setObjectName("cancelButton");
    EXPECT_EQ(panel.exec(), QMessageBox::Cancel);

    // A dialog with no answer queued stays open until one is.
    QMessageBox waiting(QMessageBox::Question, "Later", "Answered later", QMessageBox::Ok | QMessageBox::Cancel);
    waiting.setDefaultButton(QMessageBox::Ok);
    QTimer::singleShot(0, [&] { waiting.show(); });
    // The counts run over the whole test: sheet, panel and this dialog make three.
    ASSERT_TRUE(answers.waitForSeen(3));
    EXPECT_TRUE(waiting.isVisible());
    // These buttons have no answerCode property; here code 1 ends in the default button, Ok.
    answers.answerNext(1);
    ASSERT_TRUE(answers.waitForAnswered(3));
    EXPECT_EQ(waiting.result(), QMessageBox::Ok);

    const auto& seen = answers.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "Sheet title");
    EXPECT_EQ(seen[0].text, "Sheet text");
    EXPECT_TRUE(seen[0].windowModal);
    EXPECT_EQ(seen[1].text, "Panel text");
    EXPECT_FALSE(seen[1].windowModal);
    // The record keeps the answer in the form it was queued: the button's name here, the code as
    // text for the next one.
    EXPECT_EQ(seen[1].answer, "cancelButton");
    EXPECT_EQ(seen[2].answer, "1");
}

TEST_F(AppTest, CutOffCheckNamesTooNarrowLabelsAndButtons)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* fits = new QLabel("Loudspeakers online");
    fits->setObjectName("fits");
    auto* cut = new QLabel("A label far longer than the room it was given");
    cut->setObjectName("cutLabel");
    // A fixed width below the size hint forces the fault, whatever room the layout would give.
    cut->setFixedWidth(40);
    auto* button = new QPushButton("Continue with the setup");
    button->setObjectName("cutButton");
    button->setFixedWidth(30);
    layout->addWidget(fits);
    layout->addWidget(cut);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return window.isVisible(); }));

    const QStringList faults = CutOffWidgets(&window);
    // Exactly two, so the label "fits" was not reported. The tests below accept either order.
    ASSERT_EQ(faults.size(), 2) << faults.join("\n").toStdString();
    EXPECT_TRUE(faults[0].contains("cutLabel") || faults[1].contains("cutLabel"));
    EXPECT_TRUE(faults[0].contains("cutButton") || faults[1].contains("cutButton"));

    // setFixedWidth set both the minimum and the maximum, so both have to be lifted before the
    // layout can widen the widget again.
    cut->setMinimumWidth(0);
    cut->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    // Resizes the window to its new hint; the same widgets now have to pass the check that they
    // failed above.
    window.adjustSize();
    EXPECT_TRUE(GrabWindow(&window, "fixture_check").isEmpty());
    EXPECT_TRUE(std::filesystem::exists(kvt_testing::ScreensFolder() / "fixture_check.png"));
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
