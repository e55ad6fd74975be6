/*
 * Connects the message page and the preview page to the database, the recipient selection and the
 * language in force. The constructor places the counter label, connects the handlers through
 * connectGuarded, and registers the template save dialog with RowDialogs; the destructor removes
 * it again. The full preview is made on previewJob_ off the window thread, and its lines are
 * handed to fill_, whose finished signal is passed on as previewFilled. The counter, the preview
 * count and the count button all take the long-text mode from countedLongTexts, which is why
 * setChannel and setLongTextMode both pass it on to status_.
 */
#include "gui/message/MessageController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "compose/FieldPlaceholders.h"
#include "compose/FormText.h"
#include "compose/MessageCount.h"
#include "compose/MessageStream.h"
#include "compose/Templates.h"
#include "compose/Translit.h"
#include "data/TDModule.h"
#include "dispatch/DispatchWindow.h"
#include "gui/base/BackgroundJob.h"
#include "gui/base/Guarded.h"
#include "gui/base/RowDialogs.h"
#include "gui/base/Widgets.h"
#include "gui/message/ChunkedTextFill.h"
#include "gui/message/MessagePage.h"
#include "gui/message/PreviewPage.h"
#include "gui/message/TFAddTemplate.h"
#include "gui/message/TFListTemplate.h"
#include "gui/message/TemplateEditorStatus.h"
#include "numbers/OptOutList.h"
#include "select/RecipientSelection.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>

// The long-text count and the dispatch must use the same number for the modem channel; the build
// fails if the two differ.
static_assert(message_count::kModemChannel == dispatch_channel::Modem);

MessageController::MessageController(MessagePage *page, PreviewPage *preview, TDModule *data,
                                     RowDialogs *rowDialogs, const RecipientSelection &selection,
                                     Dialogs &dialogs, CurrentLanguage &language, QObject *parent)
    : QObject(parent), page_(page), preview_(preview), data_(data), rowDialogs_(rowDialogs),
      selection_(selection), dialogs_(dialogs), language_(language) {
  // The page is the label's parent, so the page deletes it; if the layouts are not shaped as
  // expected, the label is put into no layout.
  auto *count = new QLabel(page_);
  count->setObjectName(QStringLiteral("lbCount"));
  // Beside the editor's caption, before the menu buttons.
  if (auto *top = qobject_cast<QBoxLayout *>(page_->layout()); top && top->count() > 0)
    if (auto *tools = qobject_cast<QBoxLayout *>(top->itemAt(0)->layout()))
      tools->insertWidget(1, count);
  // status_ must exist before showTranslitAvailability runs below, because that method refreshes
  // it.
  status_ = new TemplateEditorStatus(page_->mmTemplate, page_->cbTranslit, count, language_.source(), this);
  // This sets the starting channel's mode; setChannel and setLongTextMode keep it current
  // afterwards.
  status_->setLongTextMode(countedLongTexts());
  // The fill and the job are both children of the controller and are deleted with it.
  fill_ = new ChunkedTextFill(preview_->mmPreviewAll, this);
  connect(fill_, &ChunkedTextFill::finished, this, &MessageController::previewFilled);
  previewJob_ = new BackgroundJob(dialogs_, this);

  // connectGuarded is given dialogs_ so that an exception from a handler is shown as an error
  // instead of escaping the event loop.
  connectGuarded(dialogs_, page_->PMTemplate, &QMenu::aboutToShow, this, &MessageController::PMTemplatePopup);
  connectGuarded(dialogs_, page_->butPrRef, &QPushButton::clicked, this, &MessageController::butPrRefClick);
  connectGuarded(dialogs_, page_->butCount, &QPushButton::clicked, this, &MessageController::butCountClick);
  connectGuarded(dialogs_, page_->cbTranslit, &QCheckBox::clicked, this, &MessageController::cbTranslitClick);
  // The full preview is made again each time the preview page is shown.
  connectGuarded(dialogs_, preview_, &NotifyingPage::shown, this, &MessageController::TS3Show);
  // The language, and with it the table, may have changed while the page was away.
  connect(page_, &NotifyingPage::shown, this, &MessageController::showTranslitAvailability);
  showTranslitAvailability();

  // The factory captures this and the page's editor, so the destructor replaces it with an empty
  // one.
  if (data_ && rowDialogs_)
    rowDialogs_->setDialog(data_->IBTemplate, [this](QWidget *parent) {
      return new TFAddTemplate(&data_->IBTemplate, page_->mmTemplate, dialogs_, language_.set(), parent);
    });
}

MessageController::~MessageController() {
  // The dialog takes its text from this page's editor.
  if (data_ && rowDialogs_)
    rowDialogs_->setDialog(data_->IBTemplate, {});
}

// Every handler that needs the database goes through here. data_ is a QPointer, so this also
// throws once the module has been destroyed.
TDModule &MessageController::data() const {
  if (!data_)
    throw AppError(QStringLiteral("The contact database is not open."));
  return *data_;
}

// Does nothing without an open database. It puts in force a language set that carries the
// placeholder table read from KyvBase, then rebuilds PMFields with one item per entry, each tagged
// for DymanicClick.
void MessageController::buildFieldMenu() {
  if (!data_ || !data_->KyvBase.isOpen())
    return;
  const FieldPlaceholders fields = readFieldPlaceholders(data_->KyvBase);
  language_.replace(language_.set()->withPlaceholders(fields.table));
  // The set is read after the replace, so the captions come from the new set.
  const SharedLanguage language = language_.set();
  page_->PMFields->clear();
  for (const FieldMenuEntry &entry : fields.menu) {
    auto *item =
        new MenuItem(entry.name, language->text(QStringLiteral("Fields"), entry.captionKey), page_->PMFields);
    item->setProperty("tag", entry.tag);
    connect(item, &QAction::triggered, this, [this, item] { DymanicClick(item); });
    page_->PMFields->addAction(item);
  }
}

// Inserts the placeholder whose Value is the item's tag minus one: an item tagged 3 inserts the
// one with Value 2. Nothing happens if the editor lacks focus or no placeholder matches.
void MessageController::DymanicClick(QAction *item) {
  QPlainTextEdit *editor = page_->mmTemplate;
  if (!editor->hasFocus())
    return;
  const int position = item->property("tag").toInt() - 1;
  for (const TNameValue &entry : language_.set()->placeholders)
    if (entry.Value == position) {
      editor->textCursor().insertText(entry.Name); // replaces the selection, if any
      return;
    }
}

// Runs each time the menu is about to open, so it lists the templates stored at that moment.
// Without an open template set, menuItems is given no saved templates.
void MessageController::PMTemplatePopup() {
  QMenu *menu = page_->PMTemplate;
  const SharedLanguage language = language_.set();
  const QString saveCaption = language->text(QStringLiteral("TMenuItem"), QStringLiteral("pmSave"));
  const QString editCaption = language->text(QStringLiteral("TMenuItem"), QStringLiteral("pmEdit"));
  menu->clear(); // deletes the items it owns

  QList<templates::Saved> saved;
  if (data_ && data_->IBTemplate.isOpen()) {
    DataSet &set = data_->IBTemplate;
    // All rows are fetched first, so the loop below sees every row.
    set.fetchAll();
    const int id = set.fieldIndex(QStringLiteral("ID")), name = set.fieldIndex(QStringLiteral("NAME"));
    for (int row = 0; row < set.rowCount(); ++row)
      saved.append({set.value(row, id).toInt(), set.value(row, name).toString()});
  }
  for (const templates::MenuItem &entry : templates::menuItems(saved, saveCaption, editCaption)) {
    auto *item = new MenuItem(entry.name, entry.caption, menu);
    item->setProperty("tag", entry.tag);
    switch (entry.kind) {
    case templates::MenuItem::Template:
      // TemplateClick reads this item's tag when the item fires.
      connectGuarded(dialogs_, item, &QAction::triggered, this, [this, item] { TemplateClick(item); });
      break;
    case templates::MenuItem::Separator:
      item->setSeparator(true);
      break;
    case templates::MenuItem::Save:
      connectGuarded(dialogs_, item, &QAction::triggered, this, &MessageController::N4Click);
      break;
    case templates::MenuItem::Edit:
      connectGuarded(dialogs_, item, &QAction::triggered, this, &MessageController::N5Click);
      break;
    }
    menu->addAction(item);
  }
}

// Replaces the whole editor text with the text that templates::loadText reads from IBTrDef for the
// item's tag.
void MessageController::TemplateClick(QAction *item) {
  const QString text = templates::loadText(data().IBTrDef, item->property("tag").toInt());
  page_->mmTemplate->setPlainText(text);
}

void MessageController::N4Click() {
  // Refused before the dialog opens, so the operator is not asked for a name in vain.
  requireCp1251Text(page_->mmTemplate->toPlainText(), *language_.texts());
  DataSet &set = data().IBTemplate;
  set.append(); // its after-insert rule opens the save dialog
}

// Opens the list modally over the page's window. It works on the same IBTemplate set, so a rename
// or delete made there appears the next time the template menu opens.
void MessageController::N5Click() {
  TFListTemplate dialog(QStringLiteral("FListTemplate"), &data().IBTemplate, dialogs_, language_.set(),
                        page_->window());
  dialog.exec();
}

RecipientScope MessageController::scope() const {
  return selection_.scope();
}

// The query is built over the list fields of KyvBase; without a database, data() throws here.
QString MessageController::recipientQueryText() const {
  return selection_.recipientQuery(GetListFields(data().KyvBase));
}

void MessageController::showTranslitAvailability() const {
  QCheckBox *box = page_->cbTranslit;
  const SharedLanguage language = language_.set();
  const TranslitTable &table = language->translit;
  // A ticked box under a refused table is unticked before it is disabled.
  if (!table.usable() && box->isChecked())
    box->setChecked(false);
  box->setEnabled(table.usable());
  box->setToolTip(table.refusal());
  box->setStatusTip(table.refusal());
  status_->refresh(); // the count follows the table in force
}

// An unticked box means no transliteration, whatever the table. A ticked box under a refused table
// updates the box and throws TranslitFileError carrying the refusal text, so the caller makes
// nothing.
bool MessageController::translitInUse(const LanguageSet &language) const {
  if (!page_->cbTranslit->isChecked())
    return false;
  if (!language.translit.usable()) {
    // The table was refused since the box was ticked: nothing is made from it.
    showTranslitAvailability();
    throw TranslitFileError(language.translit.refusal());
  }
  return true;
}

TMasSMS MessageController::generate(const QString &query) const {
  // The set is taken once, so the text and the transliteration check use the same set even if
  // another set is put in force meanwhile.
  const SharedLanguage language = language_.set();
  return FormText(data().KyvBase, page_->mmTemplate->toPlainText(), query, language,
                  translitInUse(*language));
}

// Covers both stages: the job still making the lines, then fill_ still adding its slices.
bool MessageController::previewFilling() const {
  return previewJob_->running() || fill_->running();
}

// An empty template leaves the preview as it was. Everything the job needs is captured on the
// window thread before it starts, so the job reads none of the page's widgets.
void MessageController::TS3Show() {
  const QString templateText = page_->mmTemplate->toPlainText();
  if (templateText.isEmpty())
    return;
  TDModule &dm = data();
  // The grid shows the database as it is now.
  dm.IBContacts.close();
  dm.IBContacts.open();
  const QString query = recipientQueryText();
  // The job keeps the set it started with, whatever language comes meanwhile.
  const SharedLanguage language = language_.set();
  // This throws before any job starts when the box is ticked under a refused table.
  const bool translit = translitInUse(*language);
  Attachment &db = dm.KyvBase;
  const LongTextMode longTexts = countedLongTexts();
  previewJob_->start([this, &db, templateText, query, language, translit,
                      longTexts](std::stop_token stop) -> BackgroundJob::Apply {
    // remainingTexts is given the stop token, so a cancel can end the reading early.
    MessageStream stream(db, templateText, query, language, translit);
    // Numbers on the opt-out list get no message: the preview shows what a run sends.
    const OptOutList optOuts = OptOutList::load(db);
    stream.setLeaveOut([&optOuts](const QString &phone) { return optOuts.contains(phone); });
    // The messages are already transliterated where the box asks for it.
    QStringList lines = stream.remainingTexts(stop);
    // Every line's SMS parts are summed in the channel's long-text mode. For example, two lines
    // taking 1 and 3 parts give 2 recipients and 4 SMS. The total is a qint64 so that a large
    // preview cannot overflow it.
    qint64 parts = 0;
    for (const QString &line : lines)
      parts += message_count::partsOfText(line, longTexts);
    const QString count = QStringLiteral(u"Получателей: %1, SMS: %2").arg(lines.size()).arg(parts);
    // The returned callable is applied once the lines are made. fill_ replaces the box's text and
    // abandons any earlier fill that is still going.
    return [this, lines = std::move(lines), count]() mutable {
      preview_->lbPreviewCount->setText(count);
      fill_->start(std::move(lines));
    };
  });
}

// Shows the first contact's message in the sample box; when the query yields no message, the box
// keeps its text.
void MessageController::butPrRefClick() {
  const TMasSMS messages = generate(firstContactQuery(GetListFields(data().KyvBase)));
  if (messages.isEmpty())
    return;
  page_->mmPreview->setPlainText(messages.first().Text);
}

// Opt-out numbers are removed before totalParts, just as the preview leaves them out, and both use
// the same long-text mode.
void MessageController::butCountClick() {
  WaitCursor wait(dialogs_);
  TMasSMS messages = generate(selection_.countQuery(GetListFields(data().KyvBase)));
  // Numbers on the opt-out list get no message, so they take no part.
  const OptOutList optOuts = OptOutList::load(data().KyvBase);
  messages.removeIf([&optOuts](const TRecSMS &m) { return optOuts.contains(m.Phone); });
  const qint64 total = message_count::totalParts(messages, countedLongTexts());
  dialogs_.message(QStringLiteral("Brisklane"), language_.texts()->stCountSMS + u' ' + QString::number(total),
                   Dialogs::Icon::Information);
}

// Both stored values are combined on each call, so neither setter needs the other's value.
LongTextMode MessageController::countedLongTexts() const {
  return message_count::longTextsOf(channel_, longTexts_);
}

void MessageController::setLongTextMode(LongTextMode mode) {
  // status_ is told at once, so the counter under the editor follows the change.
  longTexts_ = mode;
  status_->setLongTextMode(countedLongTexts());
}

void MessageController::setChannel(int channel) {
  channel_ = channel;
  status_->setLongTextMode(countedLongTexts());
}

// When the box is ticked, the sample's current text is transliterated in place. When it is
// unticked, the sample is made again from the first contact without transliteration, unless the
// sample is empty. A ticked box under a refused table throws before anything changes.
void MessageController::cbTranslitClick() {
  QPlainTextEdit *sample = page_->mmPreview;
  const SharedLanguage language = language_.set();
  if (translitInUse(*language)) {
    sample->setPlainText(language->translit.apply(sample->toPlainText()));
    return;
  }
  if (sample->toPlainText().isEmpty())
    return;
  const TMasSMS messages = FormText(data().KyvBase, page_->mmTemplate->toPlainText(),
                                    firstContactQuery(GetListFields(data().KyvBase)), language, false);
  if (!messages.isEmpty())
    sample->setPlainText(messages.first().Text);
}
