/*
 * Routes the contact page's import and export menu actions. Imports first need a current group
 * from groupToFill. Exports open the field choice dialog and run as it closes with OK. Only the
 * mailbox import runs on a BackgroundJob: its worker returns an Apply closure holding the
 * window-side steps, which reload the contact list and report the outcome or the failure. Each
 * action captures the language texts at its start, so a language change while it runs does not
 * alter its messages.
 */
#include "gui/exchange/ExchangeController.h"

#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/TDModule.h"
#include "exchange/AddressBookImport.h"
#include "exchange/ContactExporter.h"
#include "exchange/FieldChoice.h"
#include "exchange/MailboxAccount.h"
#include "exchange/MailboxImport.h"
#include "gui/base/BackgroundJob.h"
#include "gui/base/Guarded.h"
#include "gui/contacts/ContactsPage.h"
#include "gui/contacts/TFListVis.h"
#include "gui/exchange/TFImportCSV.h"

const QString ExchangeController::csvFilter = QStringLiteral("Файлы CSV (*.csv)");

namespace {

const QString title = QStringLiteral("Brisklane");

QList<field_choice::Entry> entriesOf(const TFListVis &dialog) {
  const QStringList texts = dialog.entryTexts();
  const QList<bool> ticks = dialog.ticks();
  QList<field_choice::Entry> entries;
  for (int k = 0; k < texts.size(); ++k)
    entries.append({texts[k], ticks[k]});
  return entries;
}

// Shows the field choice in an export mode; with OK, work runs with the entries as the dialog
// closes, and the dialog reports its error.
void exportChosenFields(field_choice::Mode mode, DataSet &fields, Dialogs &dialogs, SharedLanguage language,
                        QWidget *parent,
                        const std::function<void(const QList<field_choice::Entry> &)> &work) {
  TFListVis dialog(mode, fields, dialogs, std::move(language), parent);
  // work is captured by reference. This holds only because exec runs the dialog to its end inside
  // this function, while work still lives.
  dialog.exportWork = [&](const TFListVis &closing) { work(entriesOf(closing)); };
  dialog.exec();
}

} // namespace

ExchangeController::ExchangeController(ContactsPage &page, TDModule &module, Dialogs &dialogs,
                                       const CurrentLanguage &language, DocumentOpener openDocument,
                                       QObject *parent)
    : QObject(parent), page_(&page), module_(module), dialogs_(dialogs), language_(language),
      openDocument_(std::move(openDocument)) {
  setObjectName(QStringLiteral("ExchangeController"));
  mailJob_ = new BackgroundJob(dialogs_, this);
  // A plain connect: importEnded is passed on as the job's ended signal.
  connect(mailJob_, &BackgroundJob::ended, this, &ExchangeController::importEnded);
  connectGuarded(dialogs_, page.pmCSV2, &QAction::triggered, this, &ExchangeController::pmCSV2Click);
  connectGuarded(dialogs_, page.pmMSOutlook, &QAction::triggered, this,
                 &ExchangeController::pmMSOutlookClick);
  connectGuarded(dialogs_, page.pmEmail, &QAction::triggered, this, &ExchangeController::pmEmailClick);
  connectGuarded(dialogs_, page.CSV1, &QAction::triggered, this, &ExchangeController::CSV1Click);
  connectGuarded(dialogs_, page.MSExcel1, &QAction::triggered, this, &ExchangeController::MSExcel1Click);
}

QWidget *ExchangeController::window() const {
  return page_ ? page_->window() : nullptr;
}

std::optional<int> ExchangeController::groupToFill() {
  DataSet &groups = module_.IBGroups;
  // A group counts only when the list is open, positioned on a row, and that row's ID is not null.
  if (groups.isOpen() && groups.currentRow() >= 0) {
    const QVariant id = groups.value(QStringLiteral("ID"));
    if (!id.isNull())
      return id.toInt();
  }
  // Contacts stored without a group would show in no list.
  dialogs_.message(title, language_.texts()->stNoGroup, Dialogs::Icon::Information);
  return std::nullopt;
}

bool ExchangeController::importing() const {
  return mailJob_->running();
}

void ExchangeController::refreshContacts() {
  // Closing and opening again reads the contacts anew, so imported rows show.
  module_.IBContacts.close();
  module_.IBContacts.open();
}

void ExchangeController::pmCSV2Click() {
  // Only the presence of a group is checked here. The dialog gets the group list itself and takes
  // its current group from the session.
  if (!groupToFill())
    return;
  const QString file = dialogs_.openFileName(QString(), csvFilter);
  if (file.isEmpty())
    return;
  TFImportCSV dialog(module_.KyvBase, module_.IBGroups, module_.IBContacts, dialogs_, language_.set(),
                     QLocale(), window());
  dialog.FileName = file;
  dialog.exec();
}

void ExchangeController::pmMSOutlookClick() {
  const std::optional<int> group = groupToFill();
  if (!group)
    return;
  const auto texts = language_.texts();
  // The contact reload is handed to the import as a callback rather than run here.
  AddressBookImport(module_.KyvBase, dialogs_, *texts).run(*group, [this] { refreshContacts(); });
}

void ExchangeController::pmEmailClick() {
  const std::optional<int> group = groupToFill();
  if (!group)
    return;
  const MailboxAccount account = MailboxAccount::fromOptions(module_.IBOptions);
  // The import's end speaks in the texts of its start.
  const auto texts = language_.texts();
  // An incomplete account is reported before any connection is tried.
  if (!account.isComplete()) {
    dialogs_.message(title, texts->stEmail, Dialogs::Icon::Information);
    return;
  }
  Attachment &db = module_.KyvBase;
  // The account, the group id and the texts are copied into the worker, so changing the options
  // row or the group during the import does not affect it.
  mailJob_->start(
      [this, &db, account, groupId = *group, texts](std::stop_token stop) -> BackgroundJob::Apply {
        try {
          const MailboxImport::Result result = MailboxImport(db).run(account, groupId, stop);
          // The outcome ServerNotReady adds a message after the reload. Every other outcome shows
          // only the refreshed list.
          return [this, result, texts] {
            refreshContacts();
            if (result.outcome == MailboxImport::Outcome::ServerNotReady)
              dialogs_.message(title, texts->stServerError, Dialogs::Icon::Information);
          };
        } catch (const SilentAbort &) {
          throw; // cancelled: nothing was stored
        } catch (...) {
          // The contacts stored before the failure show; the failure goes to the error report.
          return [this, failure = std::current_exception()] {
            // The reload is guarded on its own, so its failure is reported separately and does not
            // replace the failure rethrown next.
            runGuarded(dialogs_, [this] { refreshContacts(); });
            std::rethrow_exception(failure);
          };
        }
      });
}

void ExchangeController::CSV1Click() {
  // The texts are held for the whole dialog. The export captures them by reference, which holds
  // because the dialog runs to its end inside exportChosenFields.
  const SharedLanguage language = language_.set();
  exportChosenFields(
      field_choice::Mode::Csv, module_.IBFields, dialogs_, language, window(),
      [this, &language](const QList<field_choice::Entry> &entries) {
        ContactExporter(module_.KyvBase, module_.IBContacts, dialogs_, language->texts).toCsv(entries);
      });
}

void ExchangeController::MSExcel1Click() {
  const SharedLanguage language = language_.set();
  exportChosenFields(field_choice::Mode::Spreadsheet, module_.IBFields, dialogs_, language, window(),
                     [this, &language](const QList<field_choice::Entry> &entries) {
                       const std::optional<QString> path =
                           ContactExporter(module_.KyvBase, module_.IBContacts, dialogs_, language->texts)
                               .toSpreadsheet(entries);
                       // No path means nothing was written, and the export ends without a message.
                       if (!path)
                         return;
                       // Without a program to show the workbook the operator still learns where it is.
                       if (!openDocument_ || !openDocument_(*path))
                         dialogs_.message(title, language->texts.stSheetNotOpened.arg(*path),
                                          Dialogs::Icon::Information);
                     });
}
