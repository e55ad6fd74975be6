/*
 * Wraps an import session in a dialog. The preview grid shows the session's model, and seven combo
 * boxes pick the file column for each contact field. The file is loaded at the first show rather
 * than in the constructor, since FileName is set after construction. OK starts the import on a
 * background job that posts its progress back to the bar. While it runs, done either ignores the
 * close or cancels; the dialog closes only through closeWith, which hands the outcome to the
 * session's finish.
 */
#include "gui/exchange/TFImportCSV.h"

#include "gui/base/BackgroundJob.h"
#include "gui/base/Guarded.h"
#include "gui/base/OkCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFImportCSV::TFImportCSV(Attachment &db, DataSet &groups, DataSet &contacts, Dialogs &dialogs,
                         SharedLanguage language, const QLocale &locale, QWidget *parent)
    : TFParentForm(QStringLiteral("FImportCSV"), dialogs, language, parent),
      session_(db, groups, contacts, dialogs, language->texts, locale) {
  auto named = [](auto *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
  };

  StringGrid = named(new QTableView(this), QStringLiteral("StringGrid"));
  StringGrid->setModel(&session_.preview());
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
  StringGrid->verticalHeader()->hide(); // the title row is the only fixed part
  StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid->setMinimumHeight(220);

  gbxImport = named(new QGroupBox(QStringLiteral("Колонки файла для полей контакта"), this),
                    QStringLiteral("gbxImport"));
  // Each Row holds references to member pointers, so the loop assigns the members themselves.
  struct Row {
    QLabel *&label;
    const char *labelName;
    const char *caption;
    QComboBox *&choice;
    QToolButton *&clear;
  };
  const Row rows[] = {
      {lbImPhone, "lbImPhone", "Телефон", cbx1, sb1},       {lbImName, "lbImName", "Имя", cbx2, sb2},
      {lbImBirth, "lbImBirth", "Дата рождения", cbx3, sb3}, {lbImField1, "lbImField1", "Поле 1", cbx4, sb4},
      {lbImField2, "lbImField2", "Поле 2", cbx5, sb5},      {lbImField3, "lbImField3", "Поле 3", cbx6, sb6},
      {lbImField4, "lbImField4", "Поле 4", cbx7, sb7},
  };
  auto *grid = new QGridLayout(gbxImport);
  // n runs from 1. It gives the widget names cbx1 to cbx7 and sb1 to sb7 and the button's tag, and
  // n - 1 indexes the arrays.
  int n = 1;
  for (const Row &row : rows) {
    row.label =
        named(new QLabel(QString::fromUtf8(row.caption), gbxImport), QString::fromLatin1(row.labelName));
    row.choice = named(new QComboBox(gbxImport), QStringLiteral("cbx%1").arg(n));
    row.choice->setEditable(false); // a letter of the list or nothing
    row.clear = named(new QToolButton(gbxImport), QStringLiteral("sb%1").arg(n));
    row.clear->setText(QStringLiteral("×"));
    row.clear->setProperty("tag", n);
    // Each clear button passes its own n, captured by value, to sb1Click.
    connect(row.clear, &QToolButton::clicked, this, [this, n] { sb1Click(n); });
    choices_[n - 1] = row.choice;
    clearButtons_[n - 1] = row.clear;
    grid->addWidget(row.label, n - 1, 0);
    grid->addWidget(row.choice, n - 1, 1);
    grid->addWidget(row.clear, n - 1, 2);
    ++n;
  }
  grid->setColumnStretch(1, 1);

  cbTitle = named(new QCheckBox(QStringLiteral("Первая строка содержит заголовки"), this),
                  QStringLiteral("cbTitle"));
  cbTitle->setChecked(true);

  pbImport = named(new QProgressBar(this), QStringLiteral("pbImport"));
  pbImport->hide();

  // The language files name this dialog's buttons Button1 and Button2.
  const OkCancelButtons foot = addOkCancelButtons(this, QStringLiteral("ОК"));
  Button1 = named(foot.cancel, QStringLiteral("Button1"));
  // Button2 is the OK button, the one disabled during an import.
  Button2 = named(foot.ok, QStringLiteral("Button2"));
  auto *buttons = foot.box;

  // The job has no parent. The unique_ptr lets the destructor stop it before the session goes.
  importJob_ = std::make_unique<BackgroundJob>(dialogs);
  connect(importJob_.get(), &BackgroundJob::ended, this, &TFImportCSV::importEnded);

  auto *side = new QVBoxLayout;
  side->addWidget(gbxImport);
  side->addWidget(cbTitle);
  side->addStretch();
  auto *body = new QHBoxLayout;
  body->addWidget(StringGrid, 1);
  body->addLayout(side);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(pbImport);
  layout->addWidget(buttons);
  resize(760, 340);
  applyLanguage();
}

TFImportCSV::~TFImportCSV() {
  importJob_.reset(); // stops and joins an import still going: it reads the session's lines
  // The grid, a child widget, outlives the session_ member that owns the model. Detaching the
  // model first keeps the grid from touching a destroyed model.
  StringGrid->setModel(nullptr);
}

ImportColumns TFImportCSV::columns() const {
  ImportColumns columns;
  for (int n = 1; n <= ImportColumns::fieldCount; ++n)
    columns.setChoice(n, columnChoice(n)->currentIndex());
  columns.titleLine = cbTitle->isChecked();
  return columns;
}

void TFImportCSV::showEvent(QShowEvent *event) {
  TFParentForm::showEvent(event);
  // Only the first show loads the file. A later show keeps the columns already chosen.
  if (!shown_) {
    shown_ = true;
    // A failure in FormShow is reported and does not leave the event handler.
    runGuarded(dialogs(), [this] { FormShow(); });
  }
}

void TFImportCSV::FormShow() {
  session_.load(FileName); // a file that cannot be read has told its error and shows nothing
  const QStringList letters = session_.columnLetters();
  const ImportColumns &opening = session_.columns();
  for (int n = 1; n <= ImportColumns::fieldCount; ++n) {
    QComboBox *choice = columnChoice(n);
    choice->clear();
    choice->addItems(letters);
    // Each field opens on the column the session proposed.
    choice->setCurrentIndex(opening.choice(n));
  }
  StringGrid->resizeColumnsToContents();
}

void TFImportCSV::sb1Click(int tag) {
  // A tag outside 1 to fieldCount is ignored.
  if (tag >= 1 && tag <= ImportColumns::fieldCount)
    columnChoice(tag)->setCurrentIndex(-1);
}

void TFImportCSV::done(int result) {
  if (importing_) {
    // During an import, OK is ignored and any other close cancels. In both cases the dialog stays
    // open until importEnded.
    if (result != QDialog::Accepted)
      importJob_->cancel(); // the dialog closes once the job has ended
    return;
  }
  // Once closeWith has run, later calls do nothing, so finish runs only once.
  if (closed_)
    return;
  // OK with no readable file closes as accepted, with an empty outcome, and imports nothing.
  if (result == QDialog::Accepted && session_.reader())
    startImport();
  else
    closeWith(result, {});
}

void TFImportCSV::startImport() {
  // The chosen columns are committed to the session before the import reads them.
  session_.columns() = columns();
  // The group is read here on the window thread and captured by value, so the worker does not read
  // the group list.
  const QVariant group = session_.currentGroup();
  importing_ = true;
  gbxImport->setEnabled(false);
  cbTitle->setEnabled(false);
  Button2->setEnabled(false);
  // A range of 0 to 0 would turn the bar into a busy indicator. max keeps it at least 0 to 1 when
  // there are no lines.
  pbImport->setRange(0, std::max(1, session_.linesToImport()));
  pbImport->setValue(0);
  pbImport->show();
  outcome_ = {};
  BackgroundJob *job = importJob_.get();
  job->start([this, job, group](std::stop_token stop) -> BackgroundJob::Apply {
    outcome_ = session_.import(
        group, stop, [this, job](int done, int) { job->post([this, done] { pbImport->setValue(done); }); });
    // Nothing is left to apply: importEnded reads outcome_ itself.
    return {};
  });
}

void TFImportCSV::importEnded() {
  // Also after a cancel, whose result the job still hands over: the lines stored stay.
  importing_ = false;
  // Every import closes as accepted, a cancelled one included.
  closeWith(QDialog::Accepted, outcome_);
}

void TFImportCSV::closeWith(int result, const CsvImporter::Result &outcome) {
  closed_ = true;
  // QDialog::done is called directly so this class's own done override is bypassed.
  QDialog::done(result);
  // FormClose runs after the dialog is done. outcome is taken by reference, which stays valid for
  // this call, and any failure is reported.
  runGuarded(dialogs(), [&] { FormClose(outcome); });
}

void TFImportCSV::FormClose(const CsvImporter::Result &result) {
  session_.finish(result);
}
