// The application object has to be the program's one QApplication, so this
// test program has its own entry point.
#include "app/ui/Application.h"

#include "FakeMessageService.h"

#include <QTimer>

#include <gmock/gmock.h>

#include <stdexcept>

using namespace kvr;

namespace {

// An object whose handler fails the way a handler deep in the program might.
class Thrower : public QObject {
public:
    int handled = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Disk full while writing KVR.DAT");
        if (e->type() == QEvent::User + 1)
            throw 42; // not even an exception class
        if (e->type() == QEvent::User + 2) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

Application *app = nullptr;

TEST(Application, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn)
{
    test::FakeMessageService messages;
    app->setMessageService(&messages);
    Thrower target;

    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
    QTimer::singleShot(0, &target, [] { throw std::logic_error("from a timer"); });
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 2)));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Disk full while writing KVR.DAT"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Calvex Event Logger Software"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(messages.shown[2].text, QStringLiteral("from a timer"));
    EXPECT_EQ(target.handled, 1); // the events behind the failures still arrive
    app->setMessageService(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Calvex Event Logger Software"));
    app = &application;
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
