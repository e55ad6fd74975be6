// The SMPP sub-page over a real database: every field typed, saved and shown again by the page
// of the next start, the password kept out of sight, texts the database cannot hold refused,
// the bind choice kept when a language replaces the list's items.
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/Query.h"
#include "data/TDModule.h"
#include "dispatch/SettingsRow.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SettingsController.h"
#include "gui/sending/SmppSubPage.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/SmppTestAccount.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(SmppSettings)

namespace {

using smpp_test::fieldsOf;

// What each box shows, read off the widgets themselves.
QStringList shownBy(const SmppSubPage &p) {
  return {p.edSmppHost->text(),
          p.seSmppPort->text(),
          p.edSmppSystemId->text(),
          p.edSmppPassword->text(),
          p.edSmppSystemType->text(),
          p.edSmppSource->text(),
          p.seSmppTon->text(),
          p.seSmppNpi->text(),
          p.cbxSmppBind->currentIndex() == 0 ? "transmitter" : "transceiver",
          p.seSmppWindow->text(),
          p.seSmppRate->text(),
          p.seSmppEnquire->text(),
          p.cbSmppTls->isChecked() ? "tls" : "plain",
          p.cbSmppReports->isChecked() ? "reports" : "no reports"};
}

// Types into a box as the operator does: everything selected, then the keys.
void retype(QWidget *box, const QString &text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClicks(box, text);
}

} // namespace

class TestSmppSubPage : public QObject {
  Q_OBJECT
  std::unique_ptr<AppFolder> folder_;
  std::unique_ptr<TestDatabase> database_;
  std::unique_ptr<TDModule> module_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<CurrentLanguage> language_;
  std::unique_ptr<SendingPage> page_;
  std::unique_ptr<SettingsController> settings_;

  SmppSubPage &smpp() { return *page_->smppPage; }

  // The sending page as the program makes it at its start, with the SMPP sub-page current.
  void openPage() {
    page_ = std::make_unique<SendingPage>(*dialogs_, *language_);
    settings_ =
        std::make_unique<SettingsController>(page_.get(), page_.get(), module_.get(), *dialogs_, *language_);
    page_->smppPage->setOptions(&module_->IBOptions);
    page_->PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    page_->PCSet->setCurrentIndex(SendingPage::SmppIndex);
    QVERIFY(smpp().isVisible());
  }
  // The program ends and starts again: what was saved is committed, the page made anew.
  void restart() {
    settings_.reset();
    page_.reset();
    module_.reset();
    module_ = std::make_unique<TDModule>();
    module_->openAt(database_->path());
    openPage();
  }
  void fill(const SmppSettings &s) {
    retype(smpp().edSmppHost, s.host);
    retype(smpp().seSmppPort, QString::number(s.port));
    retype(smpp().edSmppSystemId, s.systemId);
    retype(smpp().edSmppPassword, s.password);
    retype(smpp().edSmppSystemType, s.systemType);
    retype(smpp().edSmppSource, s.sourceAddress);
    retype(smpp().seSmppTon, QString::number(s.sourceTon));
    retype(smpp().seSmppNpi, QString::number(s.sourceNpi));
    smpp().cbxSmppBind->setFocus();
    QTest::keyClick(smpp().cbxSmppBind,
                    s.bind == SmppSettings::Bind::Transmitter ? Qt::Key_Up : Qt::Key_Down);
    retype(smpp().seSmppWindow, QString::number(s.window));
    retype(smpp().seSmppRate, QString::number(s.maxPerSecond));
    retype(smpp().seSmppEnquire, QString::number(s.enquireLinkSeconds));
    if (smpp().cbSmppTls->isChecked() != s.tls)
      smpp().cbSmppTls->click();
    if (smpp().cbSmppReports->isChecked() != s.reports)
      smpp().cbSmppReports->click();
  }

private slots:
  void init() {
    folder_ = std::make_unique<AppFolder>();
    folder_->copyShippedFiles();
    language_ = std::make_unique<CurrentLanguage>(LanguageSet::load("Russian"));
    database_ = std::make_unique<TestDatabase>();
    module_ = std::make_unique<TDModule>();
    module_->openAt(database_->path());
    dialogs_ = std::make_unique<ScriptedDialogs>();
  }
  void cleanup() {
    settings_.reset();
    page_.reset();
    module_.reset();
    database_.reset();
    dialogs_.reset();
    language_.reset();
    folder_.reset();
  }

  void aNewDatabaseShowsTheDefaults() {
    openPage();
    QCOMPARE(shownBy(smpp()), fieldsOf(SmppSettings()));
  }

  void everyFieldIsStoredAndShownAfterARestart_data() {
    QTest::addColumn<SmppSettings>("account");
    SmppSettings full;
    full.host = "smsc.example.net";
    full.port = 3550;
    full.systemId = "brisk";
    full.password = "s3cr3t!";
    full.systemType = "VMA";
    full.sourceAddress = "79001234567";
    full.sourceTon = 1;
    full.sourceNpi = 1;
    full.bind = SmppSettings::Bind::Transmitter;
    full.window = 64;
    full.maxPerSecond = 250;
    full.enquireLinkSeconds = 45;
    full.tls = true;
    full.reports = true;
    QTest::newRow("transmitter, TLS, receipts, numeric sender") << full;
    SmppSettings named;
    named.host = "10.1.2.3";
    named.port = 2775;
    named.systemId = "shop";
    named.password = "pw";
    named.sourceAddress = "Shop";
    named.window = 1;
    named.enquireLinkSeconds = 3600;
    QTest::newRow("transceiver, no system_type, alphanumeric sender, no cap") << named;
  }
  void everyFieldIsStoredAndShownAfterARestart() {
    QFETCH(SmppSettings, account);
    openPage();
    fill(account);
    QCOMPARE(shownBy(smpp()), fieldsOf(account));
    QTest::mouseClick(smpp().butSaveSmpp, Qt::LeftButton);
    QVERIFY2(dialogs_->shown.isEmpty(), qPrintable(dialogs_->shown.value(0).text));
    // A run reads the account on a transaction of its own: the save is committed at once.
    QCOMPARE(fieldsOf(readSmppSettings(module_->KyvBase)), fieldsOf(account));
    QCOMPARE(module_->IBOptions.state(), DataSet::State::Browse);

    restart();
    QCOMPARE(shownBy(smpp()), fieldsOf(account));
  }

  // Typed but not saved: nothing reaches the row, and the next start shows what is stored.
  void unsavedTypingIsNotStored() {
    openPage();
    retype(smpp().edSmppHost, "typed.example");
    page_->PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    page_->PCSet->setCurrentIndex(SendingPage::SmppIndex);
    QCOMPARE(smpp().edSmppHost->text(), QString("typed.example")); // kept while the program runs
    restart();
    QCOMPARE(smpp().edSmppHost->text(), QString());
  }

  void thePasswordIsNeverShownInClear() {
    Query(module_->IBTrDef, "UPDATE RB_OPTIONS SET SMPPPASS = 'hunter2'").execute();
    module_->IBTrDef.commit();
    restart();
    QCOMPARE(smpp().edSmppPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(smpp().edSmppPassword->text(), QString("hunter2"));
    QVERIFY(!smpp().edSmppPassword->displayText().contains("hunter2"));
    QCOMPARE(smpp().edSmppPassword->displayText().size(), 7);
  }

  // A text the code page cannot hold is refused before anything is stored; a text longer than
  // its column is cut as it is typed, and the operator is told.
  void textsTheColumnsCannotHold() {
    openPage();
    retype(smpp().edSmppSystemId, "brisk");
    smpp().edSmppSource->setText(QString::fromUtf8("Магазин中"));
    QTest::mouseClick(smpp().butSaveSmpp, Qt::LeftButton);
    QCOMPARE(dialogs_->shown.size(), 1);
    QVERIFY(dialogs_->shown[0].text.contains(QString::fromUtf8("中")));
    QCOMPARE(readSmppSettings(module_->KyvBase).systemId, QString());
    QCOMPARE(smpp().edSmppSource->text(), QString::fromUtf8("Магазин中"));

    dialogs_->shown.clear();
    retype(smpp().edSmppPassword, "123456789");
    QCOMPARE(smpp().edSmppPassword->text(), QString("12345678"));
    QTRY_COMPARE(dialogs_->shown.size(), 1);
  }

  // Applying a language fills the bind list with its items and selects the first: the choice
  // the box held shows again.
  void theBindChoiceSurvivesALanguage() {
    openPage();
    QCOMPARE(smpp().cbxSmppBind->currentIndex(), 1);
    page_->cbxLang->addItems({"Russian", "English"});
    page_->cbxLang->setCurrentIndex(1);
    QTest::mouseClick(page_->butApply, Qt::LeftButton);
    QCOMPARE(smpp().cbxSmppBind->count(), 2);
    QVERIFY(smpp().cbxSmppBind->currentText().startsWith("Transceiver"));
    QCOMPARE(smpp().settings().bind, SmppSettings::Bind::Transceiver);
  }
};

QTEST_MAIN(TestSmppSubPage)
#include "test_smpp_subpage.moc"
