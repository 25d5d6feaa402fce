// The Qt message boxes: the buttons asked, with their texts from the string tables, the
// answer each way of closing gives, the icon, and the product's name as the empty caption.
#include "qt_fixture.h"

namespace revovu::test {
namespace {

using namespace qt;

using MessageBoxQt = QtDialogTest;

// Opens boxes through the toolkit and closes them as a user would. MessageBox returns only once it
// is answered, so it runs through Elsewhere while the test thread waits for the box, inspects it
// on the GUI thread and closes it. The table pairs each way of closing with its answer: Escape
// gives No where there is a choice, but Ok in a box with a single button.
TEST_F(MessageBoxQt, EachWayOfClosingGivesItsAnswer) {
    struct Case {
        const char* what;
        ui::Buttons buttons;
        std::function<void(QMessageBox*)> close;
        ui::Answer expected;
    } const cases[] = {
        {"Yes", ui::Buttons::YesNo, [](QMessageBox* box) { Click(box, "Yes"); }, ui::Answer::Yes},
        {"No", ui::Buttons::YesNo, [](QMessageBox* box) { Click(box, "No"); }, ui::Answer::No},
        {"Enter takes the default", ui::Buttons::YesNo,
         [](QMessageBox* box) { Post([=] { QTest::keyClick(box, Qt::Key_Return); }); },
         ui::Answer::Yes},
        {"Escape means No", ui::Buttons::YesNo,
         [](QMessageBox* box) { Post([=] { QTest::keyClick(box, Qt::Key_Escape); }); },
         ui::Answer::No},
        {"the close button means No", ui::Buttons::YesNo,
         [](QMessageBox* box) { Post([=] { box->close(); }); }, ui::Answer::No},
        {"OK", ui::Buttons::Ok, [](QMessageBox* box) { Click(box, "OK"); }, ui::Answer::Ok},
        {"Escape closes an OK box", ui::Buttons::Ok,
         [](QMessageBox* box) { Post([=] { QTest::keyClick(box, Qt::Key_Escape); }); },
         ui::Answer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = Elsewhere(
            [&] { return Toolkit()->MessageBox("Go on?", c.buttons, ui::Icon::Question, ""); });
        QMessageBox* box = AwaitMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(OnGui([=] { return box->buttons().size(); }),
                  c.buttons == ui::Buttons::YesNo ? 2 : 1);
        c.close(box);
        EXPECT_EQ(AwaitResult(answer), c.expected);
    }
}

TEST_F(MessageBoxQt, TheIconAndCaptionAreTheOnesAskedAndTheButtonsSpeakGerman) {
    // Set before the box is made, since its texts are chosen by language.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    auto answer = Elsewhere(
        [] { return Toolkit()->MessageBox("Fehler", ui::Buttons::YesNo, ui::Icon::Error, ""); });
    QMessageBox* box = AwaitMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(OnGui([=] { return box->icon(); }), QMessageBox::Critical);
    // The caption passed was empty, so the title is the product's name in German.
    EXPECT_EQ(OnGui([=] { return FromQt(box->windowTitle()); }), "Parvela GSM/PCS-Komponente");
    // The button is found by its object name, which stays "no" whatever the language; its text
    // keeps the & that marks the shortcut letter.
    EXPECT_EQ(OnGui([=] { return FromQt(box->findChild<QAbstractButton*>("no")->text()); }),
              "&Nein");
    Click(box, "Ja");
    // The German button must still give the same answer value as the English one.
    EXPECT_EQ(AwaitResult(answer), ui::Answer::Yes);
    // The variable holds for the whole process, and later tests expect English texts.
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace revovu::test
