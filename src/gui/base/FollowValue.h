#pragma once
// A data-bound control shows its field again whenever the data set may have changed it:
// reopened, another state, another current row, or the row's values changed.
#include <QObject>
#include <QPointer>

#include "data/DataSet.h"

template <class Control> void followValue(DataSet *dataSet, Control *control, void (Control::*show)()) {
  QObject::connect(dataSet, &DataSet::reset, control, show);
  QObject::connect(dataSet, &DataSet::stateChanged, control, show);
  QObject::connect(dataSet, &DataSet::currentRowChanged, control, show);
  QObject::connect(dataSet, &DataSet::rowChanged, control, show);
}

// Points a control at another field, of the same or another data set: it stops following
// the set it had and shows the new field's value at once.
template <class Control>
void bindField(Control *control, QPointer<DataSet> &boundSet, QString &boundField, DataSet *dataSet,
               const QString &field, void (Control::*show)()) {
  if (boundSet)
    QObject::disconnect(boundSet, nullptr, control, nullptr);
  boundSet = dataSet;
  boundField = field;
  if (boundSet)
    followValue(boundSet, control, show);
  (control->*show)();
}

// Puts the data set into editing for a change the operator made in a control. False when it
// could not: the after-edit event may have run a dialog that already ended the edit, and the
// control then shows the stored value again.
inline bool beginUserEdit(DataSet &dataSet) {
  if (!dataSet.isEditing())
    dataSet.edit();
  return dataSet.isEditing();
}
