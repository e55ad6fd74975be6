/*
 * Builds a dialog of five combo boxes for serial rate, data bits, stop bits, parity and flow
 * control, filled from SerialSettingsLists::standard(). FormCreate reads five integer columns from
 * the options row and lets selectionFor turn them into combo indices. FormClose runs on finished;
 * only on acceptance does it turn the chosen indices back into numbers through settingsFrom and
 * write them to the row. One field order is shared by the column names, the lists, the selection
 * and the values.
 */
#include "gui/sending/TFSetCom.h"

#include "data/DataSet.h"
#include "gui/base/OkCancelButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// This order must match the SerialSettings fields read in FormCreate and the values array in
// FormClose, which index it 0 to 4.
const char *const kColumns[] = {"COMRATE", "COMBIT", "COMSTOPBIT", "COMPARITY", "COMCONTROL"};

// Reads a combo's items back, so selectionFor and settingsFrom work on exactly the texts the boxes
// show.
QStringList itemsOf(const QComboBox *box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  return items;
}

} // namespace

TFSetCom::TFSetCom(DataSet *options, Dialogs &dialogs, SharedLanguage language, QWidget *parent)
    : TFParentForm(QStringLiteral("FSetCom"), dialogs, std::move(language), parent), options_(options) {
  auto named = [this](auto *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
  };
  gbxSetCom = named(new QGroupBox(this), "gbxSetCom");
  lbRate = named(new QLabel(QStringLiteral("Скорость"), gbxSetCom), "lbRate");
  lbBit = named(new QLabel(QStringLiteral("Биты данных"), gbxSetCom), "lbBit");
  lbStopBit = named(new QLabel(QStringLiteral("Стоповые биты"), gbxSetCom), "lbStopBit");
  lbParity = named(new QLabel(QStringLiteral("Чётность"), gbxSetCom), "lbParity");
  lbControl = named(new QLabel(QStringLiteral("Управление потоком"), gbxSetCom), "lbControl");
  const SerialSettingsLists standard = SerialSettingsLists::standard();
  auto list = [&](const char *name, const QStringList &items) {
    auto *box = named(new QComboBox(gbxSetCom), name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
  };
  cbxRate = list("cbxRate", standard.rates);
  // These are the defaults before any row is read. setCurrentText leaves index 0 selected when
  // "57600" or "8" is not in the list.
  cbxRate->setCurrentText(QStringLiteral("57600"));
  cbxBit = list("cbxBit", standard.bits);
  cbxBit->setCurrentText(QStringLiteral("8"));
  cbxStopBit = list("cbxStopBit", standard.stopBits);
  cbxParity = list("cbxParity", standard.parities);
  cbxControl = list("cbxControl", standard.controls);
  auto *form = new QFormLayout(gbxSetCom);
  form->addRow(lbRate, cbxRate);
  form->addRow(lbBit, cbxBit);
  form->addRow(lbStopBit, cbxStopBit);
  form->addRow(lbParity, cbxParity);
  form->addRow(lbControl, cbxControl);

  const OkCancelButtons foot = addOkCancelButtons(this);
  butOK = foot.ok;
  butCancel = foot.cancel;
  auto *buttons = foot.box;
  // finished is emitted for both OK and Cancel, so FormClose checks the result itself.
  connect(this, &QDialog::finished, this, &TFSetCom::FormClose);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gbxSetCom);
  layout->addWidget(buttons);
  applyLanguage();
  // Runs last, so a stored selection replaces the defaults set above.
  FormCreate();
}

SerialSettingsLists TFSetCom::lists() const {
  return {itemsOf(cbxRate), itemsOf(cbxBit), itemsOf(cbxStopBit), itemsOf(cbxParity), itemsOf(cbxControl)};
}

SerialSettingsSelection TFSetCom::selection() const {
  return {cbxRate->currentIndex(), cbxBit->currentIndex(), cbxStopBit->currentIndex(),
          cbxParity->currentIndex(), cbxControl->currentIndex()};
}

void TFSetCom::FormCreate() {
  // Without an open row the constructor's defaults stay.
  if (!options_ || !options_->isOpen())
    return;
  const DataSet &options = *options_;
  SerialSettings stored;
  // toInt gives 0 for a null or non-numeric value; selectionFor decides which index that becomes.
  stored.COMRATE = options.value(QLatin1String(kColumns[0])).toInt();
  stored.COMBIT = options.value(QLatin1String(kColumns[1])).toInt();
  stored.COMSTOPBIT = options.value(QLatin1String(kColumns[2])).toInt();
  stored.COMPARITY = options.value(QLatin1String(kColumns[3])).toInt();
  stored.COMCONTROL = options.value(QLatin1String(kColumns[4])).toInt();
  const SerialSettingsSelection s = selectionFor(stored, lists());
  cbxRate->setCurrentIndex(s.rate);
  cbxBit->setCurrentIndex(s.bit);
  cbxStopBit->setCurrentIndex(s.stopBit);
  cbxParity->setCurrentIndex(s.parity);
  cbxControl->setCurrentIndex(s.control);
}

void TFSetCom::FormClose(int result) {
  if (result != QDialog::Accepted || !options_)
    return;
  const auto settings = settingsFrom(selection(), lists());
  if (!settings)
    return; // no number for the rate or the data bits: nothing is stored
  DataSet &options = *options_;
  // edit, the five setValue calls and post make one change. On any exception the change is
  // cancelled, and a failing cancel is swallowed, so nothing escapes the finished handler.
  try {
    options.edit();
    const qint32 values[] = {settings->COMRATE, settings->COMBIT, settings->COMSTOPBIT, settings->COMPARITY,
                             settings->COMCONTROL};
    for (int i = 0; i < 5; ++i)
      options.setValue(QLatin1String(kColumns[i]), values[i]);
    options.post();
  } catch (const std::exception &) {
    // Storing the serial settings fails silently.
    try {
      options.cancel();
    } catch (const std::exception &) {
    }
  }
}
