// The GSM sub-page and the serial settings dialog, offscreen. The port list and the search
// run off the window thread; each check waits for them to end.
#include "ModemSimulator.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "gsm/GsmTestSetup.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/TFSetCom.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Waits until the port list or the search started last has ended.
bool workDone(const GsmSubPage &page) {
  return QTest::qWaitFor([&page] { return !page.working(); }, 60000);
}

} // namespace

class TestGsmWidgets : public QObject {
  Q_OBJECT
private slots:
  void init();
  void portListAndSearchButton();
  void restoredWindowKeepsTheChosenPort();
  void searchSelectsFoundPort();
  void failedSearchIsReported();
  void heldSearchEndsWithEscape();
  void settingsDialogDefaults();
  void settingsDialogStoresTheOptionsRow_data();
  void settingsDialogStoresTheOptionsRow();
  void longTextChoiceIsStored();
  void reportChoiceIsStored();

private:
  std::unique_ptr<PrivatePortMap> ports_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  CurrentLanguage language_;
};

void TestGsmWidgets::init() {
  ports_ = std::make_unique<PrivatePortMap>();
  dialogs_ = std::make_unique<ScriptedDialogs>();
  auto language = std::make_shared<LanguageSet>();
  language->texts.stAuto = QStringLiteral(u"Автопоиск");
  language->texts.erFindPort = QStringLiteral(u"Модем не найден");
  language_.replace(language);
}

void TestGsmWidgets::portListAndSearchButton() {
  ModemSimulator a(ModemSimulator::Behaviour::Silent), b(ModemSimulator::Behaviour::Silent);
  ports_->map(3, a.devicePath());
  ports_->map(7, b.devicePath());
  GsmSubPage page(*dialogs_, language_);
  page.show(); // showing the page builds the list
  QVERIFY(workDone(page));
  QCOMPARE(page.cbxCOM->count(), 3);
  QCOMPARE(page.cbxCOM->itemText(0), QStringLiteral(u"Автопоиск"));
  QCOMPARE(page.cbxCOM->itemText(1), QStringLiteral("COM3"));
  QCOMPARE(page.cbxCOM->itemText(2), QStringLiteral("COM7"));
  QCOMPARE(page.cbxCOM->currentIndex(), 0);
  QVERIFY(page.butAuto->isEnabled());
  page.cbxCOM->setCurrentIndex(1);
  QVERIFY(!page.butAuto->isEnabled());
  QCOMPARE(page.selectedPortNumber(), 3);
  page.cbxCOM->setCurrentIndex(0);
  QVERIFY(page.butAuto->isEnabled());
  page.cbxCOM->setCurrentIndex(2);
  page.hide();
  page.show(); // coming back resets the choice
  QVERIFY(workDone(page));
  QCOMPARE(page.cbxCOM->currentIndex(), 0);
  QCOMPARE(page.selectedPortNumber(), 0);
}

void TestGsmWidgets::restoredWindowKeepsTheChosenPort() {
  ModemSimulator a(ModemSimulator::Behaviour::Silent);
  ports_->map(3, a.devicePath());
  QWidget window;
  auto *page = new GsmSubPage(*dialogs_, language_, &window);
  window.show();
  QVERIFY(workDone(*page));
  QCOMPARE(page->cbxCOM->count(), 2);
  page->cbxCOM->setCurrentIndex(1);
  // Minimising and restoring the window shows the sub-page again, spontaneously.
  window.showMinimized();
  QVERIFY(window.isMinimized());
  window.showNormal();
  QVERIFY(!window.isMinimized());
  QVERIFY(!page->working());
  QCOMPARE(page->cbxCOM->currentIndex(), 1);
  QCOMPARE(page->selectedPortNumber(), 3);
  // The refresh button still rebuilds it.
  page->butRefreshClick();
  QVERIFY(workDone(*page));
  QCOMPARE(page->cbxCOM->currentIndex(), 0);
}

void TestGsmWidgets::searchSelectsFoundPort() {
  ModemSimulator modem;
  ports_->map(2, modem.devicePath());
  GsmSubPage page(*dialogs_, language_);
  page.GetListPorts();
  QVERIFY(workDone(page));
  page.butAutoClick();
  QVERIFY(!page.butAuto->isEnabled());
  QVERIFY(workDone(page));
  QVERIFY2(dialogs_->shown.isEmpty(), qPrintable(dialogs_->messageTexts().join('\n')));
  QCOMPARE(page.cbxCOM->currentText(), QStringLiteral("COM2"));
  QCOMPARE(page.selectedPortNumber(), 2);
  QVERIFY(page.butAuto->isEnabled()); // enabled again although a port item is selected
  QCOMPARE(dialogs_->waitCursorDepth, 0);
}

void TestGsmWidgets::failedSearchIsReported() {
  GsmSubPage page(*dialogs_, language_);
  page.GetListPorts();
  QVERIFY(workDone(page));
  page.butAutoClick();
  QVERIFY(workDone(page));
  QCOMPARE(dialogs_->messageTexts(), QStringList{QStringLiteral(u"Модем не найден\r\nError code: 2")});
  QCOMPARE(dialogs_->shown.first().icon, Dialogs::Icon::Error);
  QVERIFY(page.butAuto->isEnabled());
  QCOMPARE(dialogs_->waitCursorDepth, 0);
}

// Silent modems hold the search: the window's timer keeps firing, and Esc ends the search at
// once, the ports closed, the choice as it was and the button back.
void TestGsmWidgets::heldSearchEndsWithEscape() {
  std::vector<std::unique_ptr<ModemSimulator>> silent;
  for (int n = 1; n <= 5; ++n) {
    silent.push_back(std::make_unique<ModemSimulator>(ModemSimulator::Behaviour::Silent));
    ports_->map(n, silent.back()->devicePath());
  }
  GsmSubPage page(*dialogs_, language_);
  page.GetListPorts();
  QVERIFY(workDone(page));
  QTimer ticker;
  int ticks = 0;
  connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  page.butAutoClick();
  QTRY_VERIFY(!silent.front()->commands().isEmpty());
  const int before = ticks;
  QTRY_VERIFY(ticks >= before + 10);
  QVERIFY(page.working());
  QCOMPARE(dialogs_->waitCursorDepth, 1);
  QTest::keyClick(page.cbxCOM, Qt::Key_Escape);
  QVERIFY(workDone(page));
  QVERIFY(dialogs_->shown.isEmpty());
  QVERIFY(silent.back()->commands().isEmpty()); // the search went no further
  QCOMPARE(page.cbxCOM->currentIndex(), 0);
  QVERIFY(page.butAuto->isEnabled());
  QCOMPARE(GetListPorts(), (QList<int>{1, 2, 3, 4, 5}));
  QCOMPARE(dialogs_->waitCursorDepth, 0);
}

void TestGsmWidgets::settingsDialogDefaults() {
  // A language file without lists of its own: the dialog's own items and choices show.
  AppFolder folder;
  folder.writeText("langs/Russian.ini", "[TForm]\r\nFSetCom=Порт\r\n");
  folder.writeText("translit/Russian.trs", "а-a\r\n");
  reloadLangFiles();
  TFSetCom dialog(nullptr, *dialogs_, LanguageSet::load("Russian"));
  QCOMPARE(dialog.objectName(), QStringLiteral("FSetCom"));
  QCOMPARE(dialog.cbxRate->currentText(), QStringLiteral("57600"));
  QCOMPARE(dialog.cbxBit->currentText(), QStringLiteral("8"));
  QCOMPARE(dialog.cbxStopBit->currentIndex(), 0);
  QVERIFY(dialog.butOK->isDefault());
  for (const char *name : {"lbRate", "lbBit", "lbStopBit", "lbParity", "lbControl", "gbxSetCom", "cbxParity",
                           "cbxControl", "butCancel"})
    QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestGsmWidgets::settingsDialogStoresTheOptionsRow_data() {
  QTest::addColumn<int>("result");
  QTest::addColumn<QVariantList>("stored"); // COMRATE, COMBIT, COMSTOPBIT, COMPARITY
  QTest::newRow("OK stores the choice") << int(QDialog::Accepted) << QVariantList{9600, 7, 2, 1};
  QTest::newRow("Cancel keeps the row") << int(QDialog::Rejected) << QVariantList{57600, 8, 0, 0};
}

void TestGsmWidgets::settingsDialogStoresTheOptionsRow() {
  QFETCH(int, result);
  QFETCH(QVariantList, stored);
  AppFolder folder; // the dialog's lists come from the language file
  folder.copyShippedFiles();
  TestDatabase db;
  TDModule module;
  module.openAt(db.path());
  {
    TFSetCom dialog(&module.IBOptions, *dialogs_, LanguageSet::load("Russian"));
    // The dialog shows the stored row: 57600 baud, 8 data bits, one stop bit, no parity.
    QCOMPARE(dialog.cbxRate->currentText(), QStringLiteral("57600"));
    QCOMPARE(dialog.cbxBit->currentText(), QStringLiteral("8"));
    dialog.cbxRate->setCurrentText(QStringLiteral("9600"));
    dialog.cbxBit->setCurrentText(QStringLiteral("7"));
    dialog.cbxStopBit->setCurrentIndex(2);
    dialog.cbxParity->setCurrentIndex(1);
    dialog.done(result);
  }
  const DataSet &options = module.IBOptions;
  const QVariantList row{options.value("COMRATE"), options.value("COMBIT"), options.value("COMSTOPBIT"),
                         options.value("COMPARITY")};
  QCOMPARE(row, stored);
  QCOMPARE(options.state(), DataSet::State::Browse);
}

void TestGsmWidgets::longTextChoiceIsStored() {
  TestDatabase db;
  {
    TDModule module;
    module.openAt(db.path());
    GsmSubPage page(*dialogs_, language_);
    std::optional<LongTextMode> told;
    connect(&page, &GsmSubPage::longTextModeChanged, this, [&told](LongTextMode m) { told = m; });
    page.setOptions(&module.IBOptions);
    // Numbered separate messages unless the operator asks for one message on the phone.
    QVERIFY(!page.cbJoined->isChecked());
    QCOMPARE(told, LongTextMode::Numbered);
    page.cbJoined->click();
    QCOMPARE(told, LongTextMode::Joined);
    QCOMPARE(page.longTextMode(), LongTextMode::Joined);
    QCOMPARE(module.IBOptions.value("LONGTEXTS").toInt(), 1);
    QCOMPARE(module.IBOptions.state(), DataSet::State::Browse);
    // Committed at once: brisklane-send and the runs read it on connections of their own.
    TDModule other;
    other.openAt(db.path());
    QCOMPARE(other.IBOptions.value("LONGTEXTS").toInt(), 1);
  }
  // Read back from the database by a module opened afresh.
  TDModule module;
  module.openAt(db.path());
  GsmSubPage page(*dialogs_, language_);
  page.setOptions(&module.IBOptions);
  QVERIFY(page.cbJoined->isChecked());
  page.cbJoined->click();
  QCOMPARE(page.longTextMode(), LongTextMode::Numbered);
  QCOMPARE(module.IBOptions.value("LONGTEXTS").toInt(), 0);
}

void TestGsmWidgets::reportChoiceIsStored() {
  TestDatabase db;
  {
    TDModule module;
    module.openAt(db.path());
    GsmSubPage page(*dialogs_, language_);
    page.setOptions(&module.IBOptions);
    // Off unless the operator asks the network for status reports.
    QVERIFY(!page.cbReports->isChecked());
    QVERIFY(!page.statusReports());
    page.cbReports->click();
    QVERIFY(page.statusReports());
    QCOMPARE(module.IBOptions.value("GSMREPORTS").toInt(), 1);
    QCOMPARE(module.IBOptions.state(), DataSet::State::Browse);
    TDModule other;
    other.openAt(db.path());
    QCOMPARE(other.IBOptions.value("GSMREPORTS").toInt(), 1);
  }
  TDModule module;
  module.openAt(db.path());
  GsmSubPage page(*dialogs_, language_);
  page.setOptions(&module.IBOptions);
  QVERIFY(page.cbReports->isChecked());
  QVERIFY(!page.cbJoined->isChecked()); // the two choices are stored apart
  page.cbReports->click();
  QCOMPARE(module.IBOptions.value("GSMREPORTS").toInt(), 0);
}

QTEST_MAIN(TestGsmWidgets)
#include "test_gsm_widgets.moc"
