/*
 * Drives the login box and the operator editor by typed keys and clicks, and reads the outcome
 * from the widgets, the dialog result, the recorded messages and the shared state. The fixture
 * holds four operators, which the tests address by index. Login tests show the box without a
 * blocking loop and find the logged-in operator in state.CurrentOperator. Editor tests set
 * CurrentOperator and EditedOperator first, since the editor is prepared from both, and fetch the
 * accepted values afterwards with storeInto.
 */
#include "access/ui/TEditOperatorForm.h"
#include "access/ui/TLoginBox.h"

#include "support/FakeMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

struct FormsFixture : ::testing::Test {
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    // Unset means the platform cannot tell the Caps Lock state. The box asks through a callback
    // that reads this field on each call, so a test can change it while the box is open.
    std::optional<bool> caps;
    QStringList helpTopics;

    void SetUp() override
    {
        // The second name is exactly 32 characters, the limit of the login field, and level 0 lies
        // outside the usual 1 to 3.
        site.Operators = {{u"admin"_s, u"Secret"_s, 1},
                          {u"An Operator With A 32 Char Name!"_s, u"pw32"_s, 3},
                          {u"Bert"_s, u"cccc"_s, 2},
                          {u"Odd"_s, u"dddd"_s, 0}};
    }
    // Takes an index from 0 to 3, without a range check. The address stays valid because a
    // std::list does not move its elements.
    Operator *at(int i) { return &*std::next(site.Operators.begin(), i); }
    std::unique_ptr<TLoginBox> makeLogin()
    {
        auto box = std::make_unique<TLoginBox>(
            state, site, messages, nullptr, [this](const QString &t) { helpTopics << t; },
            [this] { return caps; });
        box->show();
        // Keyboard focus works only in the active window, so without this the hasFocus checks
        // would fail.
        QApplication::setActiveWindow(box.get());
        return box;
    }
};

} // namespace

TEST_F(FormsFixture, LoginButtonOnlyWithBothFieldsFilled)
{
    auto box = makeLogin();
    EXPECT_EQ(box->windowTitle(), u"Login"_s);
    EXPECT_EQ(box->LoginName->maxLength(), 32);
    EXPECT_EQ(box->LoginPassword->maxLength(), 32);
    EXPECT_EQ(box->LoginPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box->LoginButton->isEnabled());
    QTest::keyClicks(box->LoginName, u"admin"_s);
    EXPECT_FALSE(box->LoginButton->isEnabled());
    // The button looks only at whether text is there: x is not admin's password, yet it enables
    // the button.
    QTest::keyClicks(box->LoginPassword, u"x"_s);
    EXPECT_TRUE(box->LoginButton->isEnabled());
    EXPECT_TRUE(box->LoginButton->isDefault());
    box->LoginName->clear();
    EXPECT_FALSE(box->LoginButton->isEnabled());
    EXPECT_FALSE(box->LoginButton->isDefault());
}

TEST_F(FormsFixture, EnterMovesBetweenFieldsUntilBothAreFilled)
{
    auto box = makeLogin();
    box->LoginName->setFocus();
    QTest::keyClicks(box->LoginName, u"admin"_s);
    QTest::keyClick(box->LoginName, Qt::Key_Return);
    EXPECT_TRUE(box->LoginPassword->hasFocus());
    // The password is still empty, so Enter goes back to the name instead of trying a login, and
    // no error is shown.
    QTest::keyClick(box->LoginPassword, Qt::Key_Return);
    EXPECT_TRUE(box->LoginName->hasFocus());
    EXPECT_TRUE(messages.shown.isEmpty());
    QTest::keyClick(box.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(box->LoginPassword->hasFocus());
    QTest::keyClick(box.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(box->LoginName->hasFocus());

    box->LoginPassword->setText(u"Secret"_s);
    QTest::keyClick(box->LoginName, Qt::Key_Return); // both filled: logs in
    EXPECT_EQ(box->result(), QDialog::Accepted);
    EXPECT_EQ(state.CurrentOperator, at(0));
}

TEST_F(FormsFixture, LoginMatchesNameInAnyCaseAndLongNames)
{
    struct Case {
        QString name;
        QString password;
        int expected; // index, -1 = refused
    };
    const Case cases[] = {
        {u"ADMIN"_s, u"Secret"_s, 0},
        {u"admin"_s, u"SECRET"_s, -1},
        {u"admin "_s, u"Secret"_s, -1},
        {u"an operator with a 32 char name!"_s, u"pw32"_s, 1},
    };
    for (const Case &c : cases) {
        // A successful case leaves its operator logged in, which would break the null check of the
        // next refused one.
        state.CurrentOperator = nullptr;
        messages.shown.clear();
        auto box = makeLogin();
        QTest::keyClicks(box->LoginName, c.name);
        QTest::keyClicks(box->LoginPassword, c.password);
        ASSERT_EQ(box->LoginName->text(), c.name) << "the field cut the name";
        box->LoginButton->click();
        if (c.expected < 0) {
            // Rejected is also the result of a dialog that has not finished, so the visibility
            // check is what shows that the box stayed open.
            EXPECT_EQ(box->result(), QDialog::Rejected) << c.name.toStdString();
            EXPECT_TRUE(box->isVisible());
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].title, u"Login Error"_s);
            EXPECT_EQ(messages.shown[0].text, u"Incorrect name or code"_s);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
            EXPECT_TRUE(box->LoginName->hasFocus());
            EXPECT_EQ(state.CurrentOperator, nullptr);
        } else {
            EXPECT_EQ(box->result(), QDialog::Accepted) << c.name.toStdString();
            EXPECT_EQ(state.CurrentOperator, at(c.expected));
            EXPECT_TRUE(messages.shown.isEmpty());
        }
    }
}

TEST_F(FormsFixture, CapsLockPanelFollowsThePasswordField)
{
    auto box = makeLogin();
    caps = true;
    box->LoginPassword->setFocus();
    EXPECT_TRUE(box->CapsLockPanel->isVisible());
    EXPECT_EQ(box->CapsLockPanel->text(), u"Caps Lock is on"_s);
    caps = false;
    // The key press makes the box ask for the Caps Lock state again; the changed field alone sends
    // it no signal.
    QTest::keyClick(box->LoginPassword, Qt::Key_A);
    EXPECT_FALSE(box->CapsLockPanel->isVisible());
    caps = true;
    QTest::keyClick(box->LoginPassword, Qt::Key_B);
    EXPECT_TRUE(box->CapsLockPanel->isVisible());
    box->LoginName->setFocus(); // leaving the field hides it
    EXPECT_FALSE(box->CapsLockPanel->isVisible());
    caps = std::nullopt; // the platform cannot tell: no warning
    box->LoginPassword->setFocus();
    EXPECT_FALSE(box->CapsLockPanel->isVisible());
}

TEST_F(FormsFixture, HelpButtonOpensGettingStarted)
{
    auto box = makeLogin();
    // The callback only records the topic, so no help window opens.
    box->HelpButton->click();
    EXPECT_EQ(helpTopics, QStringList{u"GettingStarted.htm"_s});
}

TEST_F(FormsFixture, EditorPreparationFollowsTheLevelRule)
{
    struct Case {
        int current;
        int edited;
        bool nameBox;
        bool levelBox;
        int levelIndex;
    };
    // The list index is the level minus one, so Bert's level 2 gives index 1. Bert may rename a
    // level-3 operator but not change the level.
    const Case cases[] = {
        {0, 0, false, false, 0}, // admin, own password
        {0, 2, true, true, 1},   // admin on Bert
        {2, 1, true, false, 2},  // Bert on a level-3 operator
        {0, 3, true, true, 2},   // a stored level 0 shows as "3"
    };
    for (const Case &c : cases) {
        state.CurrentOperator = at(c.current);
        state.EditedOperator = at(c.edited);
        TEditOperatorForm editor(state, site, messages);
        EXPECT_EQ(editor.OperatorName->text(), at(c.edited)->Name);
        EXPECT_EQ(editor.OperatorCode->text(), at(c.edited)->Password);
        EXPECT_EQ(editor.OperatorName->isEnabled(), c.nameBox) << c.current << "/" << c.edited;
        EXPECT_EQ(editor.OperatorAccessLevel->isEnabled(), c.levelBox) << c.current << "/" << c.edited;
        EXPECT_EQ(editor.OperatorAccessLevel->currentIndex(), c.levelIndex) << c.current << "/" << c.edited;
    }
}

TEST_F(FormsFixture, EditorRefusesInvalidInputAndStoresValidInput)
{
    state.CurrentOperator = at(0);
    state.EditedOperator = at(2);
    TEditOperatorForm editor(state, site, messages);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Duplicates admin in another letter case. Bert's code cccc has the minimum four characters,
    // so the name is the only fault.
    editor.OperatorName->setText(u"ADMIN"_s);
    editor.OKButton->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, u"Error"_s);
    EXPECT_EQ(messages.shown[0].text, u"Operator Name already exists"_s);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.OperatorName->hasFocus());

    editor.OperatorName->setText(u"Bertram"_s);
    editor.OperatorCode->setText(u"wxyz"_s);
    // Index 0 stands for level 1, which is checked below as the stored level.
    editor.OperatorAccessLevel->setCurrentIndex(0);
    editor.OKButton->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // A separate operator receives the values, so the check does not depend on the list entry.
    Operator stored;
    editor.storeInto(stored);
    EXPECT_EQ(stored.Name, u"Bertram"_s);
    EXPECT_EQ(stored.Password, u"wxyz"_s);
    EXPECT_EQ(stored.Level, 1);
}

TEST_F(FormsFixture, EnterInEditorFieldsMovesOn)
{
    state.CurrentOperator = at(0);
    state.EditedOperator = at(2);
    TEditOperatorForm editor(state, site, messages);
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.OperatorName->setFocus();
    QTest::keyClick(editor.OperatorName, Qt::Key_Return);
    EXPECT_TRUE(editor.OperatorCode->hasFocus());
    QTest::keyClick(editor.OperatorCode, Qt::Key_Return);
    EXPECT_TRUE(editor.OperatorAccessLevel->hasFocus());
    // Bert's unchanged data would pass the checks, so an OK pressed by Enter would have closed the
    // editor.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(messages.shown.isEmpty());
}
