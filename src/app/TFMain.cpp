/*
 * Builds the main window: a title band, a navigation column of label and icon pairs tagged 1 to 7,
 * a tab widget with a hidden tab bar holding the six pages, a status bar and three contact
 * actions. FormCreate then applies the language and creates the controllers, the workers and the
 * timer that do each page's work, keeping them in owned_. A left click on a tagged entry goes
 * through the event filter to lbContactsClick, which switches the page by its tag and rewrites the
 * title band. The destructor silences every widget and deletes owned_ before the base class
 * deletes the child widgets. While the dispatch controller reports it may not close, a close is
 * refused.
 */
#include "app/TFMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "common/AppPaths.h"
#include "common/Dialogs.h"
#include "common/IniFile.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "dispatch/ContactListReopen.h"
#include "dispatch/TRefreshThread.h"
#include "dispatch/TSmsThread.h"
#include "gui/about/AboutPage.h"
#include "gui/base/Guarded.h"
#include "gui/base/Language.h"
#include "gui/base/LineBreaks.h"
#include "gui/contacts/ContactsController.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/contacts/OptOutController.h"
#include "gui/dispatch/DispatchController.h"
#include "gui/dispatch/DispatchPage.h"
#include "gui/dispatch/DispatchTimer.h"
#include "gui/dispatch/RefreshController.h"
#include "gui/dispatch/RunsController.h"
#include "gui/dispatch/StartButton.h"
#include "gui/exchange/ExchangeController.h"
#include "gui/message/MessageController.h"
#include "gui/message/MessagePage.h"
#include "gui/message/PreviewPage.h"
#include "gui/select/RecipientScopeBoxes.h"
#include "gui/select/SelectionController.h"
#include "gui/sending/GsmSubPage.h"
#include "gui/sending/SendingPage.h"
#include "gui/sending/SettingsController.h"
#include "gui/sending/SmppSubPage.h"
#include "gui/sending/TestMessageController.h"

namespace {

const QColor background(240, 251, 255);

// The title band keys of the pages, by tag.
const char *const titleKeys[] = {"ttContacts", "ttMessage", "ttPreview", "ttOptions", "ttSend", "ttAbout"};

// Null, or a widget without a tag, gives 0, which the event filter reads as not a navigation
// entry. Entries carry 1 to 7.
int tagOf(const QObject *o) {
  return o ? o->property("tag").toInt() : 0;
}

} // namespace

// data_ is kept only when the data module's KyvBase is open. Otherwise it is null, and every later
// data_ test builds the pages without their data.
TFMain::TFMain(Dialogs &dialogs, CurrentLanguage &language, TDModule *data, RowDialogs *rowDialogs,
               QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs), language_(language),
      data_(data && data->KyvBase.isOpen() ? data : nullptr), rowDialogs_(rowDialogs) {
  setObjectName("FMain");
  setWindowTitle("Brisklane");
  QPalette p = palette();
  p.setColor(QPalette::Window, background);
  setPalette(p);
  setAutoFillBackground(true);

  auto *central = new QWidget(this);
  central->setObjectName("central");
  setCentralWidget(central);
  buildTitleBand();
  buildNavigation();
  buildPages();
  buildStatusBar();
  // This comes after buildPages because it connects the contacts page's tool buttons, which must
  // already exist.
  buildActions();

  auto *body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(Panel2);
  body->addWidget(PCMain, 1);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addLayout(body, 1);

  // Runs last because it uses the pages, the status panel and the actions built above.
  FormCreate();
}

TFMain::~TFMain() {
  // The widgets go after this part of the window: nothing they emit on the way (a page
  // hiding, a selection clearing) may reach the window or the controllers of its pages.
  for (QWidget *w : findChildren<QWidget *>())
    w->blockSignals(true);
  // Deleted in the order they were appended. A QPointer whose object is already gone yields null,
  // and deleting null does nothing.
  for (const QPointer<QObject> &owned : std::as_const(owned_))
    delete owned.data();
}

void TFMain::buildTitleBand() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(105);
  lbTitles = new QLabel("Контакты", Panel1);
  lbTitles->setObjectName("lbTitles");
  QFont bold = lbTitles->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.4);
  lbTitles->setFont(bold);
  lbMainText = new QLabel(Panel1);
  lbMainText->setObjectName("lbMainText");
  lbMainText->setWordWrap(true);
  lbMainText->setFixedSize(876, 62);
  lbMainText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto *layout = new QVBoxLayout(Panel1);
  layout->addWidget(lbTitles);
  layout->addWidget(lbMainText);
  layout->addStretch();
}

void TFMain::buildNavigation() {
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(225);
  const QStyle *s = style();
  struct Entry {
    // References to the window's own pointer members, so filling an entry sets TFMain's fields
    // directly.
    QLabel *&label;
    ImageBox *&image;
    const char *labelName;
    const char *imageName;
    const char *caption;
    QStyle::StandardPixmap icon;
  };
  const Entry entries[] = {
      {lbContacts, Image1, "lbContacts", "Image1", "Контакты", QStyle::SP_DirHomeIcon},
      {lbTemplate, Image2, "lbTemplate", "Image2", "Сообщение", QStyle::SP_FileDialogDetailedView},
      {lbPreview, Image3, "lbPreview", "Image3", "Предпросмотр", QStyle::SP_FileDialogContentsView},
      {lbTypeSend, Image4, "lbTypeSend", "Image4", "Способ рассылки", QStyle::SP_ComputerIcon},
      {lbSend, Image5, "lbSend", "Image5", "Рассылка", QStyle::SP_MediaPlay},
      {lbAbout, Image6, "lbAbout", "Image6", "О программе", QStyle::SP_MessageBoxInformation},
      {lbHelp, Image7, "lbHelp", "Image7", "Справка", QStyle::SP_DialogHelpButton},
  };
  auto *layout = new QVBoxLayout(Panel2);
  // Tags follow the order of entries, from 1 for contacts to 7 for help. This must match
  // navigationLabel, titleKeys and the tab order in buildPages.
  int tag = 1;
  for (const Entry &e : entries) {
    e.image = new ImageBox(Panel2);
    e.image->setObjectName(e.imageName);
    e.image->setFixedSize(41, 41);
    e.image->setPixmap(s->standardIcon(e.icon).pixmap(32, 32));
    e.image->setAlignment(Qt::AlignCenter);
    e.label = new QLabel(e.caption, Panel2);
    e.label->setObjectName(e.labelName);
    // The label and the icon share the tag and the filter, so a click on either one is the same
    // navigation.
    for (QWidget *w : {static_cast<QWidget *>(e.image), static_cast<QWidget *>(e.label)}) {
      w->setProperty("tag", tag);
      w->setCursor(Qt::PointingHandCursor);
      w->installEventFilter(this);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(e.image);
    row->addWidget(e.label, 1);
    layout->addLayout(row);
    ++tag;
  }
  layout->addStretch();
  // Contacts is the page shown first, so its label starts bold.
  QFont bold = lbContacts->font();
  bold.setBold(true);
  lbContacts->setFont(bold);
}

void TFMain::buildPages() {
  PCMain = new QTabWidget(this);
  PCMain->setObjectName("PCMain");
  // Pages change only through the navigation column, by index tag minus 1, so the addTab order
  // below must follow the tags.
  PCMain->tabBar()->hide();
  TS1 = new ContactsPage;
  TS2 = new MessagePage;
  TS3 = new PreviewPage;
  TS4 = new SendingPage(dialogs_, language_);
  TS5 = new DispatchPage;
  TS6 = new AboutPage;
  PCMain->addTab(TS1, "Контакты");
  PCMain->addTab(TS2, "Сообщение");
  PCMain->addTab(TS3, "Предпросмотр");
  PCMain->addTab(TS4, "Способ рассылки");
  PCMain->addTab(TS5, "Рассылка");
  PCMain->addTab(TS6, "О программе");

  // Shows the test message box only while a channel sub-page is current.
  connect(TS4->PCSet, &QTabWidget::currentChanged, this, &TFMain::PCSetChange);
}

void TFMain::buildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(StatusBar);
  StatusPanel0->setObjectName("StatusPanel0");
  // The same width as the navigation column, so the second panel starts where the pages start.
  // StatusPanel1 is later handed to the dispatch controller and the timer.
  StatusPanel0->setFixedWidth(225);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setMinimumWidth(50);
  StatusBar->addWidget(StatusPanel0);
  StatusBar->addWidget(StatusPanel1, 1);
  setStatusBar(StatusBar);
}

void TFMain::buildActions() {
  // The tool buttons keep their own names and captions (the language file addresses them),
  // so they follow their action's enabled state and trigger it rather than show it.
  auto make = [this](const char *name, const QString &caption, const QKeySequence &key, QToolButton *button) {
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(key);
    // The key works anywhere in this window, whichever page has focus.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(button, &QToolButton::clicked, a, &QAction::trigger);
    // Disabling an action disables its button too, so a controller only needs to manage the
    // action.
    connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
    return a;
  };
  ActInsert = make("ActInsert", "Добавить", QKeySequence(Qt::Key_Insert), TS1->tbInsert);
  ActEdit = make("ActEdit", "Редактировать", QKeySequence(Qt::CTRL | Qt::Key_E), TS1->tbEdit);
  ActDelete = make("ActDelete", "Удалить", QKeySequence(Qt::CTRL | Qt::Key_Delete), TS1->tbDelete);
}

void TFMain::FormCreate() {
  // Russian is the default when kyv.ini has no Lang entry.
  const QString lang =
      IniFile(app_paths::settingsFile()).readString("params", "Lang", "Russian");
  fillLanguageList(lang);
  applyLanguage(language_, lang, this, dialogs_);
  SetLangForm(*language_.set(), this);
  // The field menu and the placeholder table are built once, here.
  auto *message = new MessageController(TS2, TS3, data_, rowDialogs_, Selection, dialogs_, language_, this);
  owned_ << message << new SettingsController(TS4, this, data_, dialogs_, language_, this);
  owned_ << new RecipientScopeBoxes(*TS2, data_ ? &data_->IBGroups : nullptr, Selection, dialogs_, this);
  message->buildFieldMenu();
  // The message page counts long texts as the modem is set to send them.
  connect(TS4->gsmPage, &GsmSubPage::longTextModeChanged, message, &MessageController::setLongTextMode);
  // ...when the modem is the channel in use: the current sub-page of the sending page, the
  // settings sub-page leaving the channel as it was.
  connect(TS4->PCSet, &QTabWidget::currentChanged, message, [message](int index) {
    if (index != SendingPage::SettingsIndex)
      message->setChannel(index);
  });
  // Both channel sub-pages read and write the same options data set, or none without a database.
  TS4->gsmPage->setOptions(data_ ? &data_->IBOptions : nullptr);
  TS4->smppPage->setOptions(data_ ? &data_->IBOptions : nullptr);
  owned_ << new TestMessageController(*TS4, data_ ? &data_->IBOptions : nullptr, dialogs_, language_, this);

  // The modem sub-page is offered only where the operator asked for it.
  const bool modem = IniFile(app_paths::settingsFile()).readString("params", "GSM") == "1";
  // Only the "1" that cbGsmClick stores for a checked box shows the modem tab. Any other value, or
  // no entry at all, hides it.
  TS4->PCSet->setTabVisible(SendingPage::ModemIndex, modem);
  TS4->cbGsm->setChecked(modem);
  connectGuarded(dialogs_, TS4->cbGsm, &QCheckBox::clicked, this, &TFMain::cbGsmClick);

  PCMain->setCurrentWidget(TS1);
  SendingPage *set = TS4;
  // Starts on the gateway sub-page when it is visible, and on the modem sub-page otherwise.
  set->PCSet->setCurrentIndex(set->PCSet->isTabVisible(SendingPage::GatewayIndex) ? SendingPage::GatewayIndex
                                                                                  : SendingPage::ModemIndex);
  // Stated directly because setCurrentIndex emits no currentChanged when the index is already
  // current, and then the lambda above would never tell the message controller the channel.
  message->setChannel(set->PCSet->currentIndex());
  // Matches the contacts page made current above.
  setTitleBand("ttContacts");

  // Both workers exist even without a database. The refresh worker then gets no connection.
  SmsThread = new TSmsThread(this);
  RunsController *runs = nullptr;
  RefreshThread = new TRefreshThread(data_ ? &data_->KyvBase : nullptr, this);
  // The SMPP pass binds the account: a run's session waiting for receipts gives it up first.
  RefreshThread->setReceiptWatch(&SmsThread->receiptWatch());
  // Without a database dispatch_ stays null. closeEvent then never refuses a close, and the
  // timer's moment starts nothing.
  if (data_) {
    const DispatchInputs inputs{TS4->PCSet,      TS4->gsmPage,    TS4->edLoginSh, TS4->edPassSh,
                                TS2->mmTemplate, TS2->cbFlashAll, TS2->cbTranslit};
    dispatch_ = new DispatchController(*TS5, *StatusPanel1, inputs, Selection, *data_, *SmsThread, dialogs_,
                                       language_, nullptr, this);
    // A close refused by closeEvent during a run is made again when the controller reports that it
    // may close.
    connect(dispatch_, &DispatchController::closeReady, this, &QWidget::close);
    runs = new RunsController(*TS5, data_->KyvBase, *dispatch_, dialogs_, language_, this);
    owned_ << runs;
    owned_ << dispatch_; // before the worker it waits for
  }
  owned_ << RefreshThread << SmsThread; // the refresh's pass may stop the dispatch worker's receipt watch
  auto *refresh = new RefreshController(*TS5, *RefreshThread, data_ ? &data_->IBContacts : nullptr, dialogs_,
                                        language_, this);
  owned_ << refresh;
  // A run that asked for delivery reports leaves some on each modem it used: the chosen one
  // and the further ones. The pass reads them all.
  refresh->setModemPorts([gsm = TS4->gsmPage] {
    // With status reports off the list is empty and the pass reads no modem. With them on it lists
    // the chosen port first, then the further ones.
    return gsm->statusReports() ? QList<int>{gsm->selectedPortNumber()} + gsm->morePortNumbers()
                                : QList<int>();
  });
  // Receipts the dispatch worker's watch records after a run show in the contact list and
  // the journal's lists as they come.
  if (data_) {
    auto *reopen = new ContactListReopen(data_->IBContacts, this);
    // The watch may call this from elsewhere, so the work is posted to the thread of reopen, which
    // was built on the window's thread. If reopen is gone by then, Qt drops the call. runs is a
    // QPointer, so a deleted journal controller is skipped.
    SmsThread->receiptWatch().setOnSettled([this, reopen, runs = QPointer<RunsController>(runs)] {
      QMetaObject::invokeMethod(
          reopen,
          [this, reopen, runs] {
            runGuarded(dialogs_, [&] {
              reopen->request();
              if (runs)
                runs->reload(runs->chosenRun());
            });
          },
          Qt::QueuedConnection);
    });
  }
  // The delivered ones show in the journal's lists too.
  if (runs)
    connectGuarded(dialogs_, refresh, &RefreshController::refreshed, runs,
                   [runs] { runs->reload(runs->chosenRun()); });
  // The run and the timer share the start button's faces; without a database only the timer has them.
  if (!dispatch_)
    startButton_ = std::make_unique<StartButton>(*TS5->tbStart);
  StartButton &faces = dispatch_ ? dispatch_->startButton() : *startButton_;
  // The timer's moment starts a run exactly as the start button does.
  dispatchTimer_ = new DispatchTimer(
      *TS5, *StatusPanel1, faces, dialogs_, language_,
      [this] {
        if (dispatch_)
          dispatch_->startRun();
      },
      {}, {}, this);
  // The controller learns which timer is armed, so a run and the timer can take account of each
  // other.
  if (dispatch_)
    dispatch_->setArmedTimer(dispatchTimer_);
  owned_ << dispatchTimer_;
  // The contact page's controllers need both the data module and the row dialogs. Without either,
  // the page shows without its work.
  if (data_ && rowDialogs_) {
    auto *contacts = new ContactsController(*TS1, {ActInsert, ActEdit, ActDelete}, *data_, *rowDialogs_,
                                            dialogs_, language_, this);
    // Connected after the settings controller, so the delete rule has the last word.
    connect(TS4, &NotifyingPage::shown, contacts, [contacts] { contacts->setDeleteBlocked(true); });
    // Leaving the sending page lifts the block set on showing it.
    connect(TS4, &NotifyingPage::hidden, contacts, [contacts] { contacts->setDeleteBlocked(false); });
    owned_ << contacts;
    owned_ << new OptOutController(*TS1->DBGridContacts, data_->IBContacts, data_->KyvBase, dialogs_, this);
    owned_ << new SelectionController(*TS1, *data_, *rowDialogs_, Selection, dialogs_, language_, {}, this);
    // Documents the exchange opens go through the same dialogs as every other page.
    owned_ << new ExchangeController(
        *TS1, *data_, dialogs_, language_,
        [this](const QString &path) { return dialogs_.openDocument(path); }, this);
  }
}

void TFMain::fillLanguageList(const QString &lang) {
  QComboBox *list = TS4->cbxLang;
  list->clear();
  // Each .ini file in the langs data folder is one language choice.
  const QDir langs(app_paths::dataFile("langs"));
  // The name filter matches regardless of case, so "Russian.INI" is listed as "Russian" too.
  for (const QString &file : langs.entryList({"*.ini"}, QDir::Files, QDir::Unsorted))
    list->addItem(file.left(file.size() - 4));
  // No current item unless a name matches. The first case-insensitive match in directory order is
  // chosen, so a lang with no file leaves the list empty-faced.
  list->setCurrentIndex(-1);
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).compare(lang, Qt::CaseInsensitive) == 0) {
      list->setCurrentIndex(i);
      break;
    }
}

void TFMain::setTitleBand(const QString &key) {
  const SharedLanguage language = language_.set();
  // The heading and the text below it come from the same key, in the Titles and MainText sections
  // of the language in force.
  lbTitles->setText(language->text("Titles", key));
  lbMainText->setText(withLineBreaks(GetIniText(language->text("MainText", key))));
}

QLabel *TFMain::navigationLabel(int tag) const {
  const QList<QLabel *> labels{lbContacts, lbTemplate, lbPreview, lbTypeSend, lbSend, lbAbout, lbHelp};
  // Tag 5 gives labels[4], lbSend. Tag 0, or anything past 7, gives null.
  return tag >= 1 && tag <= labels.size() ? labels[tag - 1] : nullptr;
}

QList<QWidget *> TFMain::navigationEntries() const {
  // Each entry's label followed by its icon, in tag order.
  return {lbContacts, Image1, lbTemplate, Image2,  lbPreview, Image3, lbTypeSend,
          Image4,     lbSend, Image5,     lbAbout, Image6,    lbHelp, Image7};
}

bool TFMain::eventFilter(QObject *watched, QEvent *event) {
  // Only left-button releases on tagged widgets count. Every other event, and every other button,
  // goes on to the base class.
  if (event->type() == QEvent::MouseButtonRelease && tagOf(watched) > 0) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton) {
      runGuarded(dialogs_, [&] { lbContactsClick(watched); });
      // Consumed, so the label or icon does nothing further with the click.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFMain::closeEvent(QCloseEvent *event) {
  // mayClose decides whether the close can happen now. The closeReady connection in FormCreate
  // makes the close happen later.
  if (dispatch_ && !dispatch_->mayClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TFMain::lbContactsClick(QObject *sender) {
  const QString name = sender->objectName();
  // Help is handled first and returns early, so the bold page label stays as it was.
  if (name == "lbHelp" || name == "Image7") {
    // A missing help file or viewer is not reported.
    dialogs_.openDocument(app_paths::dataFile("help/Help.html"));
    return;
  }
  // Unbolds all seven labels, help included, before one is bolded again.
  for (int tag = 1; tag <= HelpTag; ++tag) {
    QFont f = navigationLabel(tag)->font();
    f.setBold(false);
    navigationLabel(tag)->setFont(f);
  }
  const int tag = tagOf(sender);
  // titleKeys and the tabs stop at 6, so any other tag switches nothing.
  if (tag < 1 || tag > 6)
    return;
  // Tag 3, from lbPreview or Image3, shows tab 2 (the preview page), bolds lbPreview and uses the
  // key ttPreview.
  PCMain->setCurrentIndex(tag - 1);
  QFont f = navigationLabel(tag)->font();
  f.setBold(true);
  navigationLabel(tag)->setFont(f);
  setTitleBand(titleKeys[tag - 1]);
}

void TFMain::PCSetChange(int index) {
  // The test message box shows only for a sub-page that is a channel, not for the settings one.
  TS4->gbxTestMes->setVisible(SendingPage::isChannel(index));
}

void TFMain::cbGsmClick(bool checked) {
  // Saved before the tab changes, so the next start offers the same choice.
  IniFile(app_paths::settingsFile()).writeString("params", "GSM", checked ? "1" : "0");
  QTabWidget *set = TS4->PCSet;
  // The window moves to the gateway before the modem tab is hidden, so a hidden sub-page never
  // stays current. The change of index emits currentChanged, which resets the message controller's
  // channel.
  if (!checked && set->currentIndex() == SendingPage::ModemIndex)
    set->setCurrentIndex(SendingPage::GatewayIndex);
  set->setTabVisible(SendingPage::ModemIndex, checked);
}
