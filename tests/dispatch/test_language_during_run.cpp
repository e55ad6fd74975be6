// A language applied while a run goes: the run keeps the language set it started with, so
// every message it makes is transliterated with that set's table and takes that set's
// placeholders, whatever set is in force by the time the message is made. A real run on a
// worker thread against the local gateway, whose first answer is held until the other
// language is in force. Small and on its own, so that it can be built with ThreadSanitizer:
// the swap on the test's thread and the run's reads on its worker are what that tool watches.
#include "DispatchFixture.h"
#include "LocalGateway.h"

#include "common/Cp1251.h"
#include "compose/CurrentLanguage.h"
#include "dispatch/DispatchRun.h"

#include <QScopeGuard>
#include <QtTest>

#include <condition_variable>
#include <future>
#include <mutex>

using namespace dispatch_test;

namespace {

const QStringList names = {QStringLiteral(u"Анна"), QStringLiteral(u"Борис"), QStringLiteral(u"Вера"),
                           QStringLiteral(u"Глеб"), QStringLiteral(u"Дарья"), QStringLiteral(u"Егор")};

// The second language's table turns every Cyrillic letter into "#": a message made with it
// cannot pass for one made with the first.
QString hashTable() {
  QString rules;
  for (char16_t c = u'А'; c <= u'я'; ++c)
    rules += QChar(c) + QStringLiteral("-#\r\n");
  return rules;
}

// The first answer of the gateway, held until the test lets it go; the rest go at once.
class HeldFirstAnswer {
public:
  CannedAnswer operator()(const ReceivedRequest &request) {
    std::unique_lock lock(mutex_);
    if (++requests_ == 1) {
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return accepted({500000 + DispatchDatabase::idOfPhone(element(request.body, "PhoneNumber")), 0, 1});
  }
  // False when 10 s passed first (a hang guard only).
  bool waitHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return requests_ >= 1; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int requests_ = 0;
  bool released_ = false;
};

// Reads the run's inputs as the main window does: the set in force when the run starts.
class WindowOverLanguage : public RecordingWindow {
public:
  explicit WindowOverLanguage(const CurrentLanguage &language) : language_(language) {}
  RunInputs runInputs() override {
    RunInputs in = RecordingWindow::runInputs();
    in.language = language_.set();
    return in;
  }

private:
  const CurrentLanguage &language_;
};

} // namespace

class TestLanguageDuringRun : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { keepTrafficLocal(); }

  void runKeepsItsLanguageWhole() {
    AppFolder folder;
    folder.copyShippedFiles(); // Russian: the language in force when the run starts
    folder.writeText(QStringLiteral("langs/Second.ini"), QStringLiteral("[Constant]\r\nstStop=Halt\r\n"));
    folder.writeText(QStringLiteral("translit/Second.trs"), hashTable());
    HeldFirstAnswer held; // outlives the gateway's connection threads
    LocalGateway gateway;
    gateway.setResponder([&held](const ReceivedRequest &r) { return held(r); });
    pointAt(folder, gateway.url());
    DispatchDatabase data;
    data.addGroup(1);
    for (int i = 0; i < names.size(); ++i)
      data.addContact(i + 1, 1, DispatchDatabase::phoneOf(i + 1), names[i]);
    data.setLimits(1); // one message at a time: the rest are made after the swap

    CurrentLanguage language(
        LanguageSet::load(QStringLiteral("Russian"), readFieldPlaceholders(data.db).table));
    const SharedLanguage started = language.set();
    WindowOverLanguage window(language);
    window.inputs.templateText = QStringLiteral(u"Привет, [NAM]!");
    window.inputs.translit = true;
    window.inputs.scope = groupScope(1);
    window.recipient = {QStringLiteral("shop"), QStringLiteral("secret"), false};
    DispatchRun run(data.db, window);
    auto done = std::async(std::launch::async, [&run] { run.perform(); });
    // A test that fails early still ends the run before its parts go.
    const auto end = qScopeGuard([&] {
      held.release();
      run.requestStop();
    });

    const bool heldInTime = held.waitHeld();
    // The operator applies the other language while the first message is in the air.
    const SharedLanguage applied = language.apply(QStringLiteral("Second"));
    held.release();
    QVERIFY2(heldInTime, "the first message never reached the gateway");
    QVERIFY2(done.wait_for(std::chrono::seconds(60)) == std::future_status::ready, "the run did not end");
    done.get();

    // The swap took place: what is in force now would make other messages.
    QVERIFY(language.set() == applied);
    QCOMPARE(applied->texts.stStop, QStringLiteral("Halt"));
    QCOMPARE(applied->translit.apply(names[0]), QStringLiteral("####"));
    QCOMPARE(applied->placeholders.size(), started->placeholders.size());

    // Every message went out as the language the run started with makes it, the last ones too.
    const QList<ReceivedRequest> requests = gateway.requests();
    QCOMPARE(requests.size(), names.size());
    for (const ReceivedRequest &r : requests) {
      const int id = DispatchDatabase::idOfPhone(element(r.body, "PhoneNumber"));
      QVERIFY(id >= 1 && id <= names.size());
      const QString expected = started->translit.apply(QStringLiteral(u"Привет, ") + names[id - 1] + u'!');
      QVERIFY(!expected.contains(u'#'));
      QCOMPARE(element(r.body, "Message"), expected);
    }
    QCOMPARE(window.lines().size(), names.size());
    for (const QString &line : window.lines())
      QVERIFY2(!line.contains(u'#'), qPrintable(line));
    // And the set it kept is whole: its own name, texts and table.
    QCOMPARE(started->name, QStringLiteral("Russian"));
    QCOMPARE(started->texts.stStop, LoadLangConst(QStringLiteral("Russian")).stStop);
    QCOMPARE(started->translit.apply(names[0]),
             LanguageSet::load(QStringLiteral("Russian"))->translit.apply(names[0]));
  }
};

QTEST_GUILESS_MAIN(TestLanguageDuringRun)
#include "test_language_during_run.moc"
