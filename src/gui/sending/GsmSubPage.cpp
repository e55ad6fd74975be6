/*
 * Runs the GSM sub-page. The port choice is held in choice_ and shown in cbxCOM. The port scan and
 * the modem search run as BackgroundJob tasks, each of which returns a function that later applies
 * its result to choice_ and cbxCOM. cbxCOMChange keeps choice_ and the search button in step with
 * the combo box. The long-text and report boxes are filled from the options row with their signals
 * blocked, and each tick is posted and committed at once, while longTextModeChanged tells
 * listeners the mode in force. Showing the page (not spontaneously) reloads the boxes and scans
 * the ports again.
 */
#include "gui/sending/GsmSubPage.h"
#include "common/Dialogs.h"
#include "common/LangConstants.h"
#include "compose/CurrentLanguage.h"
#include "data/DataSet.h"
#include "gsm/PortList.h"
#include "gui/base/BackgroundJob.h"
#include "gui/base/Guarded.h"
#include "gui/sending/TFSetCom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString logFileName(const DataSet *options) {
  // Empty when there are no options or they are closed; otherwise the current row's LOGFILE.
  if (!options || !options->isOpen())
    return {};
  return options->value(QStringLiteral("LOGFILE")).toString();
}

} // namespace

GsmSubPage::GsmSubPage(Dialogs &dialogs, const CurrentLanguage &language, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), language_(language) {
  setObjectName(QStringLiteral("TSGSM"));
  gbxOptions = new QGroupBox(this);
  gbxOptions->setObjectName(QStringLiteral("gbxOptions"));
  lbCOM = new QLabel(QStringLiteral("Порт"), gbxOptions);
  lbCOM->setObjectName(QStringLiteral("lbCOM"));
  cbxCOM = new QComboBox(gbxOptions);
  cbxCOM->setObjectName(QStringLiteral("cbxCOM"));
  butRefresh = new QPushButton(QStringLiteral("Обновить"), gbxOptions);
  butRefresh->setObjectName(QStringLiteral("butRefresh"));
  butAuto = new QPushButton(QStringLiteral("Поиск"), gbxOptions);
  butAuto->setObjectName(QStringLiteral("butAuto"));
  butPort = new QPushButton(QStringLiteral("Настройки порта"), gbxOptions);
  butPort->setObjectName(QStringLiteral("butPort"));
  cbJoined = new QCheckBox(QStringLiteral(u"Длинный текст — одним сообщением на телефоне"), gbxOptions);
  cbJoined->setObjectName(QStringLiteral("cbJoined"));
  cbReports = new QCheckBox(QStringLiteral(u"Запрашивать отчёты о доставке"), gbxOptions);
  cbReports->setObjectName(QStringLiteral("cbReports"));
  lbMorePorts = new QLabel(QStringLiteral(u"Ещё модемы"), gbxOptions);
  lbMorePorts->setObjectName(QStringLiteral("lbMorePorts"));
  edMorePorts = new QLineEdit(gbxOptions);
  edMorePorts->setObjectName(QStringLiteral("edMorePorts"));
  edMorePorts->setPlaceholderText(QStringLiteral("COM5, COM7"));

  auto *row = new QHBoxLayout;
  row->addWidget(lbCOM);
  row->addWidget(cbxCOM, 1);
  row->addWidget(butRefresh);
  auto *box = new QVBoxLayout(gbxOptions);
  box->addLayout(row);
  auto *more = new QHBoxLayout;
  more->addWidget(lbMorePorts);
  more->addWidget(edMorePorts, 1);
  box->addLayout(more);
  box->addWidget(butAuto);
  box->addWidget(butPort);
  box->addWidget(cbJoined);
  box->addWidget(cbReports);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gbxOptions);
  layout->addStretch();

  // As stored: the automatic search alone, selected; showing the page lists the ports.
  choice_.automaticOnly(QStringLiteral(u"Автоматический поиск"));
  // showChoice fills cbxCOM with its signals blocked, so cbxCOMChange does not run for this first
  // fill.
  showChoice();

  jobs_ = new BackgroundJob(dialogs_, this);
  // Both slots run when any job ends; searchEnded acts only after a search was started.
  connect(jobs_, &BackgroundJob::ended, this, &GsmSubPage::searchEnded);
  connect(jobs_, &BackgroundJob::ended, this, &GsmSubPage::workEnded);
  connect(cbxCOM, &QComboBox::currentIndexChanged, this, &GsmSubPage::cbxCOMChange);
  connectGuarded(dialogs_, butRefresh, &QPushButton::clicked, this, &GsmSubPage::butRefreshClick);
  connectGuarded(dialogs_, butAuto, &QPushButton::clicked, this, &GsmSubPage::butAutoClick);
  connectGuarded(dialogs_, butPort, &QPushButton::clicked, this, &GsmSubPage::butPortClick);
  connectGuarded(dialogs_, cbJoined, &QCheckBox::toggled, this, &GsmSubPage::cbJoinedClick);
  connectGuarded(dialogs_, cbReports, &QCheckBox::toggled, this, &GsmSubPage::cbReportsClick);
}

void GsmSubPage::setOptions(DataSet *options) {
  // Only the pointer is kept; the boxes are redrawn from the row at once and the mode is
  // announced.
  options_ = options;
  showLongTextMode();
}

LongTextMode GsmSubPage::longTextMode() const {
  return cbJoined->isChecked() ? LongTextMode::Joined : LongTextMode::Numbered;
}

void GsmSubPage::showLongTextMode() {
  // With no options, a closed data set or no current row, the boxes show Numbered and no reports.
  const bool open = options_ && options_->isOpen() && options_->currentRow() >= 0;
  const LongTextMode stored =
      open ? longTextModeOf(options_->value(QStringLiteral("LONGTEXTS")).toInt()) : LongTextMode::Numbered;
  {
    // Signals are blocked so that showing the stored values does not store them back through
    // cbJoinedClick or cbReportsClick.
    const QSignalBlocker quiet(cbJoined);
    cbJoined->setChecked(stored == LongTextMode::Joined);
    const QSignalBlocker quietReports(cbReports);
    cbReports->setChecked(open && options_->value(QStringLiteral("GSMREPORTS")).toInt() == 1);
  }
  // Emitted even when nothing changed, so listeners always follow the stored mode.
  emit longTextModeChanged(stored);
}

// Stores one choice in the options row; a refused post puts the boxes back as stored.
void GsmSubPage::storeChoice(DataSet &options, const QString &field, const QVariant &value) {
  try {
    // Edit is entered only when the row is not already being edited.
    if (!options.isEditing())
      options.edit();
    options.setValue(field, value);
    options.post();
    // brisklane-send and the runs read the choice on transactions of their own.
    options.transaction().commitRetaining();
  } catch (...) {
    try {
      // A std::exception from cancel is swallowed, so the exception rethrown below is the original
      // failure.
      options.cancel();
    } catch (const std::exception &) {
    }
    // The boxes are reread from the row, so the box just ticked goes back to the stored value.
    showLongTextMode();
    throw;
  }
}

void GsmSubPage::cbJoinedClick(bool checked) {
  // Without an options row the choice is not stored, but it is still announced so listeners follow
  // the box.
  if (!options_ || !options_->isOpen() || options_->currentRow() < 0) {
    emit longTextModeChanged(longTextMode());
    return;
  }
  DataSet &options = *options_;
  // storedLongTextMode turns the mode into the value LONGTEXTS holds; longTextModeOf reads it back
  // in showLongTextMode.
  storeChoice(options, QStringLiteral("LONGTEXTS"),
              storedLongTextMode(checked ? LongTextMode::Joined : LongTextMode::Numbered));
  // Reached only when storing succeeded; on a throw, showLongTextMode has already announced the
  // stored mode.
  emit longTextModeChanged(longTextMode());
}

bool GsmSubPage::statusReports() const {
  return cbReports->isChecked();
}

void GsmSubPage::cbReportsClick(bool checked) {
  // Without an options row the tick is only shown, not stored.
  if (!options_ || !options_->isOpen() || options_->currentRow() < 0)
    return;
  DataSet &options = *options_;
  storeChoice(options, QStringLiteral("GSMREPORTS"), checked ? 1 : 0);
}

void GsmSubPage::showChoice() {
  const QSignalBlocker quiet(cbxCOM);
  cbxCOM->clear();
  cbxCOM->addItems(choice_.items());
  cbxCOM->setCurrentIndex(choice_.current());
}

int GsmSubPage::selectedPortNumber() const {
  return choice_.portNumber();
}

QList<int> GsmSubPage::morePortNumbers() const {
  return readPortList(edMorePorts->text());
}

// cbxCOM's signals are blocked, so cbxCOMChange does not run and the search button keeps its
// state.
void GsmSubPage::selectPort(int n) {
  choice_.selectPort(n);
  const QSignalBlocker quiet(cbxCOM);
  cbxCOM->setCurrentIndex(choice_.current());
}

bool GsmSubPage::working() const {
  return jobs_->running();
}

void GsmSubPage::GetListPorts() {
  // A search going now is cancelled: the button follows the list again.
  if (std::exchange(searching_, false))
    butAuto->setEnabled(choice_.searchEnabled());
  // The text is read here and copied into the job, which then needs nothing from the language
  // object.
  const QString autoText = language_.texts()->stAuto;
  jobs_->start([this, autoText](std::stop_token stop) -> BackgroundJob::Apply {
    const QList<int> present = ::GetListPorts(stop);
    return [this, autoText, present] {
      choice_.rebuild(autoText, present);
      showChoice();
      // Called directly because showChoice blocks signals; this keeps choice_ and the search
      // button in step with the rebuilt list.
      cbxCOMChange(cbxCOM->currentIndex());
    };
  });
}

void GsmSubPage::TSGSMShow() {
  showLongTextMode();
  GetListPorts();
}

void GsmSubPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A restored main window shows its children again (spontaneously); only the sub-page's own
  // showing rebuilds the list, so a chosen port is kept.
  if (!event->spontaneous())
    runGuarded(dialogs_, [this] { TSGSMShow(); });
}

void GsmSubPage::butRefreshClick() {
  GetListPorts();
}

void GsmSubPage::cbxCOMChange(int index) {
  choice_.select(index);
  // The search button is enabled only when choice_.searchEnabled says so for the selected item.
  butAuto->setEnabled(choice_.searchEnabled());
}

void GsmSubPage::butAutoClick() {
  // The button stays disabled until searchEnded; searching_ marks that the job now running is a
  // search.
  butAuto->setEnabled(false);
  searching_ = true;
  // The log path and the not-found text are read now and copied into the job.
  const QString log = logFileName(options_);
  const QString notFound = language_.texts()->erFindPort;
  jobs_->start([this, log, notFound](std::stop_token stop) -> BackgroundJob::Apply {
    const int found = PortChoice::findModem(log, notFound, stop);
    return [this, found] {
      // The found port is selected with cbxCOM's signals blocked, so cbxCOMChange does not run and
      // the button is left for searchEnded to restore.
      choice_.selectPort(found);
      const QSignalBlocker quiet(cbxCOM);
      cbxCOM->setCurrentIndex(choice_.current());
    };
  });
}

void GsmSubPage::searchEnded() {
  // The button comes back also when a port item is selected now, after a failure and after
  // a cancel.
  if (std::exchange(searching_, false))
    butAuto->setEnabled(true);
}

void GsmSubPage::butPortClick() {
  // options_ is handed over as it stands, null when no options were set.
  TFSetCom dialog(options_, dialogs_, language_.set(), this);
  dialog.exec();
}
