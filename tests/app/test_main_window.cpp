// The main window's structure, navigation, title band and sending-page rules.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "dispatch/TRefreshThread.h"
#include "dispatch/TSmsThread.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/message/MessagePage.h"
#include "gui/message/PreviewPage.h"

#include "app/TFMain.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "gui/base/LineBreaks.h"
#include "gui/base/RowDialogs.h"
#include "gui/sending/SendingPage.h"
#include "support/AppFolder.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

// Each test slot gets a fresh app folder, dialogs, language, database and data module; the window
// itself is built only when a test calls open, after it has written any files it needs.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<AppFolder> folder;
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<CurrentLanguage> language;
  std::unique_ptr<TestDatabase> database;
  std::unique_ptr<TDModule> data;
  std::unique_ptr<RowDialogs> rowDialogs;
  std::unique_ptr<TFMain> window;

  // Language files are reloaded first, so ini files a test wrote just before are read; the window
  // is awaited until exposed, so clicks and visibility checks act on a shown window.
  void open() {
    reloadLangFiles();
    window = std::make_unique<TFMain>(*dialogs, *language, data.get(), rowDialogs.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }
  // The copied Russian.ini supplies the expected texts when no other language is chosen.
  QString russian(const QString &section, const QString &key) {
    return IniFile(folder->filePath("langs/Russian.ini")).readString(section, key);
  }
  // Collects every navigation label whose font is bold, for tags 1 up to HelpTag; the tests expect
  // only the current page's label there.
  QList<QLabel *> boldLabels() const {
    QList<QLabel *> bold;
    for (int tag = 1; tag <= TFMain::HelpTag; ++tag)
      if (window->navigationLabel(tag)->font().bold())
        bold << window->navigationLabel(tag);
    return bold;
  }

private slots:
  // The window isn't built here, so a test can change kyv.ini or the language files before open
  // builds it.
  void init() {
    folder = std::make_unique<AppFolder>();
    folder->copyShippedFiles();
    dialogs = std::make_unique<ScriptedDialogs>();
    language = std::make_unique<CurrentLanguage>();
    // The program always runs with its database open: the pages' controllers need it.
    database = std::make_unique<TestDatabase>(true);
    data = std::make_unique<TDModule>();
    data->openAt(database->path());
    rowDialogs = std::make_unique<RowDialogs>(*data, *dialogs, *language);
  }
  // Released in reverse order of creation, the window first.
  void cleanup() {
    window.reset();
    rowDialogs.reset();
    data.reset();
    database.reset();
    language.reset();
    dialogs.reset();
    folder.reset();
  }

  void startsOnContactsWithGatewaySubPage() {
    open();
    QCOMPARE(window->PCMain->currentWidget(), window->TS1);
    QVERIFY(window->PCMain->tabBar()->isHidden());
    QCOMPARE(window->TS4->PCSet->currentIndex(), int(SendingPage::GatewayIndex));
    // No GSM key is stored at start, so the modem sub-page stays hidden.
    QVERIFY(!window->TS4->PCSet->isTabVisible(SendingPage::ModemIndex));
    QCOMPARE(boldLabels(), QList<QLabel *>{window->lbContacts});
    QCOMPARE(window->lbTitles->text(), russian("Titles", "ttContacts"));
    QVERIFY(!window->lbTitles->text().isEmpty());
    QCOMPARE(window->windowTitle(), russian("TForm", "FMain"));
    QVERIFY(window->SmsThread && !window->SmsThread->busy());
    QVERIFY(window->RefreshThread && !window->RefreshThread->busy());
  }

  // Six pages, each reached by its label and by its icon, give twelve rows, named for instance
  // "ttMessage icon".
  void navigation_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("viaIcon");
    // The keys follow tags 1 to 6, which are page indices 0 to 5.
    const char *keys[] = {"ttContacts", "ttMessage", "ttPreview", "ttOptions", "ttSend", "ttAbout"};
    for (int tag = 1; tag <= 6; ++tag) {
      QTest::addRow("%s label", keys[tag - 1]) << tag << false;
      QTest::addRow("%s icon", keys[tag - 1]) << tag << true;
    }
  }
  void navigation() {
    QFETCH(int, tag);
    QFETCH(bool, viaIcon);
    open();
    const char *keys[] = {"ttContacts", "ttMessage", "ttPreview", "ttOptions", "ttSend", "ttAbout"};
    // Entries come in pairs, label then icon, for each tag: tag 3 by its icon is (3 - 1) * 2 + 1 =
    // 5.
    QWidget *entry = window->navigationEntries().at((tag - 1) * 2 + (viaIcon ? 1 : 0));
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(window->PCMain->currentIndex(), tag - 1);
    QCOMPARE(boldLabels(), QList<QLabel *>{window->navigationLabel(tag)});
    QCOMPARE(window->lbTitles->text(), russian("Titles", keys[tag - 1]));
    // The expected main text is the MainText key passed through GetIniText, then withLineBreaks.
    QCOMPARE(window->lbMainText->text(), withLineBreaks(GetIniText(russian("MainText", keys[tag - 1]))));
  }

  // Code 4 in a description starts a new line of the title band, as the label lays it out.
  void descriptionKeepsItsLineBreaks() {
    // Short.ini holds a title and a text of three parts joined by code 4, and kyv.ini makes Short
    // the language.
    folder->writeText("langs/Short.ini",
                      "[Titles]\r\nttContacts=T\r\n[MainText]\r\nttContacts=One\x04Two\x04Three\r\n");
    folder->writeText("kyv.ini", "[params]\r\nLang=Short\r\n");
    open();
    QLabel *text = window->lbMainText;
    const int lineSpacing = QFontMetrics(text->font()).lineSpacing();
    // Measured as the label lays out plain text: word-wrapped within its width.
    const int height = QFontMetrics(text->font())
                           .boundingRect(QRect(0, 0, text->width(), 1000),
                                         Qt::TextWordWrap | text->alignment(), text->text())
                           .height();
    // Three lines fill at least three line spacings and fewer than four: with a spacing of 16 px
    // the height must lie in 48 to 63.
    QVERIFY2(height >= 3 * lineSpacing && height < 4 * lineSpacing,
             qPrintable(QString("%1 px for lines of %2 px").arg(height).arg(lineSpacing)));
  }

  void helpEntryKeepsThePage_data() {
    QTest::addColumn<bool>("viaIcon");
    QTest::newRow("label") << false;
    QTest::newRow("icon") << true;
  }
  // Help, opened by label or icon, shows Help.html in the document viewer and leaves the current
  // page and its bold label unchanged.
  void helpEntryKeepsThePage() {
    QFETCH(bool, viaIcon);
    open();
    // Preview is made current first, so any page switch caused by Help would show.
    QTest::mouseClick(window->lbPreview, Qt::LeftButton);
    QTest::mouseClick(viaIcon ? static_cast<QWidget *>(window->Image7) : window->lbHelp, Qt::LeftButton);
    QCOMPARE(window->PCMain->currentWidget(), window->TS3);
    QCOMPARE(boldLabels(), QList<QLabel *>{window->lbPreview});
    QCOMPARE(dialogs->openedDocuments, QStringList{folder->filePath("help/Help.html")});
  }

  // The test message box hides only on the Settings sub-page and comes back on any other.
  void settingsSubPageHidesTestMessage() {
    open();
    QTest::mouseClick(window->lbTypeSend, Qt::LeftButton);
    QVERIFY(window->TS4->gbxTestMes->isVisible());
    window->TS4->PCSet->setCurrentIndex(SendingPage::SettingsIndex);
    QVERIFY(!window->TS4->gbxTestMes->isVisible());
    window->TS4->PCSet->setCurrentIndex(SendingPage::SmppIndex);
    QVERIFY(window->TS4->gbxTestMes->isVisible());
    // Going from Settings straight to Gateway must also bring the box back.
    window->TS4->PCSet->setCurrentIndex(SendingPage::SettingsIndex);
    window->TS4->PCSet->setCurrentIndex(SendingPage::GatewayIndex);
    QVERIFY(window->TS4->gbxTestMes->isVisible());
  }

  // The counter beside the template counts long texts as the channel of the current sub-page
  // sends them: the modem's numbered parts hold 64 Cyrillic characters, the gateway joins
  // them; the settings sub-page leaves the count as it was.
  void messageCountFollowsTheSendingSubPage() {
    // GSM=1 offers the modem sub-page, which the count must follow.
    folder->writeText("kyv.ini", "[params]\r\nLang=Russian\r\nGSM=1\r\n");
    open();
    auto *count = window->TS2->findChild<QLabel *>("lbCount");
    QVERIFY(count);
    // 65 Cyrillic characters, one over the modem's 64, make two modem parts but one gateway
    // message.
    window->TS2->mmTemplate->setPlainText(QString(65, u'ж'));
    QCOMPARE(count->text(), QString("65 / 1 SMS"));
    QTabWidget *set = window->TS4->PCSet;
    set->setCurrentIndex(SendingPage::ModemIndex);
    QCOMPARE(count->text(), QString("65 / 2 SMS"));
    set->setCurrentIndex(SendingPage::SettingsIndex);
    QCOMPARE(count->text(), QString("65 / 2 SMS"));
    set->setCurrentIndex(SendingPage::GatewayIndex);
    QCOMPARE(count->text(), QString("65 / 1 SMS"));
  }

  // The modem sub-page is offered only when GSM is stored as 1; unset or 0 hides it.
  void modemSubPageOffered_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("offered");
    QTest::newRow("not set") << QString() << false;
    QTest::newRow("GSM=0") << "0" << false;
    QTest::newRow("GSM=1") << "1" << true;
  }
  void modemSubPageOffered() {
    QFETCH(QString, stored);
    QFETCH(bool, offered);
    // A null value writes no kyv.ini at all.
    if (!stored.isNull())
      folder->writeText("kyv.ini", "[params]\r\nLang=Russian\r\nGSM=" + stored + "\r\n");
    open();
    QTabWidget *set = window->TS4->PCSet;
    QCOMPARE(set->isTabVisible(SendingPage::ModemIndex), offered);
    // The check box at start mirrors the stored choice.
    QCOMPARE(window->TS4->cbGsm->isChecked(), offered);
    // The gateway sub-page stays current at start either way.
    QCOMPARE(set->currentIndex(), int(SendingPage::GatewayIndex));
  }

  // Clicking the check box on Settings shows the modem sub-page and stores GSM=1 in kyv.ini.
  void modemSubPageCheckBoxStoresTheChoice() {
    open();
    QTest::mouseClick(window->lbTypeSend, Qt::LeftButton);
    QTabWidget *set = window->TS4->PCSet;
    set->setCurrentIndex(SendingPage::SettingsIndex);
    window->TS4->cbGsm->click();
    QVERIFY(set->isTabVisible(SendingPage::ModemIndex));
    QCOMPARE(IniFile(folder->filePath("kyv.ini")).readString("params", "GSM"), QString("1"));
    set->setCurrentIndex(SendingPage::ModemIndex);
    QVERIFY(window->TS4->gbxTestMes->isVisible());
    window->TS4->cbGsm->setChecked(true);
    window->cbGsmClick(false); // withdrawn while current: back to the gateway
    QVERIFY(!set->isTabVisible(SendingPage::ModemIndex));
    QCOMPARE(set->currentIndex(), int(SendingPage::GatewayIndex));
    QCOMPARE(IniFile(folder->filePath("kyv.ini")).readString("params", "GSM"), QString("0"));
    // The test expects Lang to stay unset in kyv.ini after the GSM choice is stored.
    QCOMPARE(IniFile(folder->filePath("kyv.ini")).readString("params", "Lang"), QString());
  }

  // Delete is enabled on the contacts page and disabled, along with its tool button, while the
  // sending page is current.
  void deleteActionDisabledOnSendingPage() {
    open();
    // The demo group is current and its contacts grid has the focus: its contacts can be deleted.
    QVERIFY(window->ActDelete->isEnabled());
    QTest::mouseClick(window->lbTypeSend, Qt::LeftButton);
    QVERIFY(!window->ActDelete->isEnabled());
    QVERIFY(!window->TS1->findChild<QToolButton *>("tbDelete")->isEnabled());
    QTest::mouseClick(window->lbContacts, Qt::LeftButton);
    QVERIFY(window->ActDelete->isEnabled());
    QVERIFY(window->TS1->findChild<QToolButton *>("tbDelete")->isEnabled());
  }

  // The stored Lang chooses the list entry; a name with no file selects nothing and warns once.
  void languageList_data() {
    QTest::addColumn<QString>("kyvLang");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("fileFound");
    QTest::newRow("default Russian") << QString() << "Russian" << true;
    // The name is matched to English.INI regardless of case.
    QTest::newRow("English, other case") << "english"
                                         << "English" << true;
    QTest::newRow("language without a file") << "Klingon" << QString() << false;
  }
  void languageList() {
    QFETCH(QString, kyvLang);
    QFETCH(QString, selected);
    QFETCH(bool, fileFound);
    if (!kyvLang.isEmpty())
      folder->writeText("kyv.ini", "[params]\r\nLang=" + kyvLang + "\r\n");
    // The upper-case extension must still be listed, and readme.txt must be left out.
    QFile::rename(folder->filePath("langs/English.ini"), folder->filePath("langs/English.INI"));
    folder->writeText("langs/readme.txt", "not a language");
    open();
    QComboBox *list = window->TS4->cbxLang;
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
      names << list->itemText(i);
    // Sorted, so only the names are compared, not their order in the list.
    names.sort();
    QCOMPARE(names, (QStringList{"English", "Russian"}));
    QCOMPARE(list->currentText(), selected);
    QVERIFY(!window->lbTitles->text().isEmpty());
    // Without its file the window shows the built-in texts, after one warning naming it.
    QCOMPARE(dialogs->shown.size(), fileFound ? 0 : 1);
    if (!fileFound) {
      QVERIFY(dialogs->shown[0].text.contains("langs/Klingon.ini"));
      // With no file found, the title and labels come from the built-in language texts.
      QCOMPARE(window->windowTitle(), builtinLangFile()->readString("TForm", "FMain"));
      QCOMPARE(window->lbContacts->text(), builtinLangFile()->readString("TLabel", "lbContacts"));
    }
  }

  // With no langs folder the list stays empty, and the current language is still Russian.
  void noLanguageFilesAtAll() {
    QDir(folder->filePath("langs")).removeRecursively();
    open();
    QCOMPARE(window->TS4->cbxLang->count(), 0);
    QCOMPARE(language->set()->name, QString("Russian"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
