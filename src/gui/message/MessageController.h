#pragma once
// The behaviour of the message page and the preview page: the field and template menus, the
// sample message, the full preview and the message count, over the recipient scope and the
// filter in force that the RecipientSelection holds (its boxes are kept elsewhere). The pages
// only hold the controls; every handler here reads its inputs anew when it runs and throws
// on failure; its connection reports that through the general error report, and the
// outputs keep what they showed.
#include "common/MasNameValue.h"
#include "compose/RecipientQuery.h"
#include "gsm/LongTextMode.h"

#include <QObject>
#include <QPointer>

class Dialogs;
class RecipientSelection;
class MessagePage;
class PreviewPage;
class RowDialogs;
class TDModule;
class QAction;
class QLabel;
class TemplateEditorStatus;
class BackgroundJob;
class ChunkedTextFill;
class CurrentLanguage;
struct LanguageSet;

class MessageController : public QObject {
  Q_OBJECT
public:
  // Without a data module (no database open) every handler that needs one says so.
  MessageController(MessagePage *page, PreviewPage *preview, TDModule *data, RowDialogs *rowDialogs,
                    const RecipientSelection &selection, Dialogs &dialogs, CurrentLanguage &language,
                    QObject *parent = nullptr);
  ~MessageController() override;

  // Start-up step: the placeholder table (into the language set in force) and the field
  // menu, built once.
  void buildFieldMenu();

  void DymanicClick(QAction *item);
  void PMTemplatePopup();
  void TemplateClick(QAction *item);
  void N4Click();
  void N5Click();

  // Makes the full preview off the window thread (Esc cancels it) and fills the box once it
  // is made; a failure goes to the general error report and the box keeps what it showed.
  void TS3Show();
  void butPrRefClick();
  void butCountClick();
  void cbTranslitClick();
  // The modem's long-text setting, and the channel in use (the sending page's sub-page
  // index): the counter, the preview and the count button count long texts as that channel
  // sends them (message_count::longTextsOf).
  void setLongTextMode(LongTextMode mode);
  void setChannel(int channel);

  // What the dispatch reads too: the ticked scope box and the chosen group.
  RecipientScope scope() const;
  // The recipients' query of the current scope and the filter in force.
  QString recipientQueryText() const;
  // FormText over query with the current template, the language set in force and the
  // translit box.
  TMasSMS generate(const QString &query) const;

  // True while the full preview is still being made or filled in.
  bool previewFilling() const;

  // The transliteration box follows the table: while the table is refused (its file is
  // missing or damaged) the box is cleared and disabled, its tool tip saying why.
  void showTranslitAvailability() const;

signals:
  void previewFilled();

private:
  TDModule &data() const;
  // Whether to transliterate with language's table: the box is ticked. Throws while that
  // table is refused.
  bool translitInUse(const LanguageSet &language) const;
  // How the channel in use sends a long text.
  LongTextMode countedLongTexts() const;

  MessagePage *page_;
  PreviewPage *preview_;
  QPointer<TDModule> data_;
  RowDialogs *rowDialogs_;
  const RecipientSelection &selection_;
  Dialogs &dialogs_;
  CurrentLanguage &language_;
  TemplateEditorStatus *status_ = nullptr;
  LongTextMode longTexts_ = LongTextMode::Numbered;
  int channel_ = 0; // dispatch_channel::Gateway, current as the window starts
  ChunkedTextFill *fill_ = nullptr;
  BackgroundJob *previewJob_ = nullptr; // makes the full preview's messages
};
