#pragma once
// The further modems of a run as the operator writes them on the GSM sub-page: "COM5, COM7"
// or "5 7" (commas, semicolons or blanks between).
#include "common/Error.h"

#include <QList>
#include <QString>

BL_ERROR_CLASS(PortListError, AppError)

// The COM numbers in the order written, each once; empty text: none. An item that is not a
// port COM1..COM255 throws PortListError naming it.
QList<int> readPortList(const QString &text);
