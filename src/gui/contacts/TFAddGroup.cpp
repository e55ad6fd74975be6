/*
 * The group dialog is a TFAddName given its own object name and window caption.
 */
#include "gui/contacts/TFAddGroup.h"

TFAddGroup::TFAddGroup(DataSet *groups, Dialogs &dialogs, SharedLanguage language, QWidget *parent)
    : TFAddName(QStringLiteral("FAddGroup"), QStringLiteral("Группа"), groups, dialogs, std::move(language),
                parent) {}
