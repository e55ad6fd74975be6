/*
 * Only passes the form name, the fixed caption and the filter data set on to TFAddName.
 */
#include "gui/select/TFAddFilter.h"

TFAddFilter::TFAddFilter(DataSet *filters, Dialogs &dialogs, SharedLanguage language, QWidget *parent)
    : TFAddName(QStringLiteral("FAddFilter"), QStringLiteral("Фильтр"), filters, dialogs, std::move(language),
                parent) {}
