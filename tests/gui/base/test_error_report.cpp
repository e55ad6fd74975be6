// The general error report: a handler that fails reports its error once, through the dialogs
// it was handed, where it runs; the program carries on with the next event. What slips past
// every guard is only logged by the application.
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "common/Error.h"
#include "gui/base/ErrorReport.h"
#include "gui/base/Guarded.h"
#include "support/ScriptedDialogs.h"

BL_ERROR_CLASS(TestFailure, AppError)

namespace {

enum class Failure { None, Application, Standard, Silent, Unknown };

void fail(Failure failure) {
  switch (failure) {
  case Failure::None:
    return;
  case Failure::Application:
    throw TestFailure("Нет связи с базой");
  case Failure::Standard:
    throw std::runtime_error("bad thing");
  case Failure::Silent:
    throw SilentAbort();
  case Failure::Unknown:
    throw 42;
  }
}

// A receiver whose handlers take fewer arguments than the signals give, as slots may.
class Receiver : public QObject {
  Q_OBJECT
public:
  Failure failure = Failure::None;
  QStringList texts;
  void textHandler(const QString &text) {
    texts << text;
    fail(failure);
  }
  void plainHandler() {
    texts << QStringLiteral("plain");
    fail(failure);
  }
};

// An object whose own event handler throws and nothing guards it.
class UnguardedObject : public QObject {
  Q_OBJECT
public:
  int events = 0;
  bool event(QEvent *e) override {
    if (e->type() != QEvent::User)
      return QObject::event(e);
    if (++events == 1)
      throw TestFailure("left the handler");
    return true;
  }
};

} // namespace

Q_DECLARE_METATYPE(Failure)

class ErrorReportTest : public QObject {
  Q_OBJECT
private slots:
  void failingHandlersReportOnceAndTheProgramGoesOn_data() {
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("application error") << Failure::Application << QStringList{"Нет связи с базой"};
    QTest::newRow("standard exception") << Failure::Standard << QStringList{"bad thing"};
    QTest::newRow("unknown exception") << Failure::Unknown << QStringList{"Unknown error"};
    QTest::newRow("silent abort") << Failure::Silent << QStringList{};
  }
  // A button's click, through the event loop and the signal, to a guarded lambda.
  void failingHandlersReportOnceAndTheProgramGoesOn() {
    QFETCH(Failure, failure);
    QFETCH(QStringList, messages);
    ScriptedDialogs dialogs;
    QPushButton button;
    int clicks = 0;
    connectGuarded(dialogs, &button, &QPushButton::clicked, &button, [&] {
      ++clicks;
      fail(failure);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(dialogs.messageTexts(), messages);
    for (const ScriptedDialogs::Shown &shown : dialogs.shown) {
      QCOMPARE(shown.title, QStringLiteral("Brisklane"));
      QCOMPARE(shown.icon, Dialogs::Icon::Error);
    }
    // The next event is handled as usual, and its failure reported once again.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(dialogs.messageTexts().size(), messages.size() * 2);
  }

  // Member functions take the signal's leading arguments; the work before the throw is done.
  void memberHandlersTakeTheSignalsArguments() {
    ScriptedDialogs dialogs;
    QLineEdit edit;
    Receiver receiver;
    connectGuarded(dialogs, &edit, &QLineEdit::textEdited, &receiver, &Receiver::textHandler);
    connectGuarded(dialogs, &edit, &QLineEdit::textEdited, &receiver, &Receiver::plainHandler);
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(receiver.texts, (QStringList{"a", "plain"}));
    QVERIFY(dialogs.shown.isEmpty());

    receiver.failure = Failure::Application;
    QTest::keyClick(&edit, Qt::Key_B);
    // Each failing handler told once; the second ran although the first had failed.
    QCOMPARE(receiver.texts, (QStringList{"a", "plain", "ab", "plain"}));
    QCOMPARE(dialogs.messageTexts(), (QStringList{"Нет связи с базой", "Нет связи с базой"}));
  }

  // A connection dies with its receiver, as an unguarded one would.
  void guardedConnectionsEndWithTheirReceiver() {
    ScriptedDialogs dialogs;
    QPushButton button;
    auto receiver = std::make_unique<Receiver>();
    connectGuarded(dialogs, &button, &QPushButton::clicked, receiver.get(), &Receiver::plainHandler);
    receiver.reset();
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(dialogs.shown.isEmpty());
  }

  void timerHandlersToo() {
    ScriptedDialogs dialogs;
    bool fired = false;
    QTimer::singleShot(0, this, guarded(dialogs, [&] {
                         fired = true;
                         throw TestFailure("timer failed");
                       }));
    QTRY_VERIFY(fired);
    QCOMPARE(dialogs.messageTexts(), QStringList{"timer failed"});
  }

  // An event handler guards its own work: false when it failed.
  void runGuardedTellsWhetherTheWorkWasDone() {
    ScriptedDialogs dialogs;
    int done = 0;
    QVERIFY(runGuarded(dialogs, [&] { ++done; }));
    QVERIFY(!runGuarded(dialogs, [&] {
      ++done;
      throw TestFailure("not stored");
    }));
    QCOMPARE(done, 2);
    QCOMPARE(dialogs.messageTexts(), QStringList{"not stored"});
  }

  // The last resort: an error that no guard caught is logged, never shown, and the next
  // event is handled.
  void unguardedErrorsAreOnlyLogged() {
    ScriptedDialogs dialogs;
    UnguardedObject object;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("UnguardedObject.*left the handler"));
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QTRY_COMPARE(object.events, 1);
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QTRY_COMPARE(object.events, 2);
    QVERIFY(dialogs.shown.isEmpty());
  }
};

int main(int argc, char **argv) {
  ErrorReportingApplication app(argc, argv);
  ErrorReportTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "test_error_report.moc"
