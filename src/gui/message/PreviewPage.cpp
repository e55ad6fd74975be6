/*
 * Builds the full-preview page: a caption, the message box with no line wrapping and a horizontal
 * scroll bar always shown, so each message stays on one line, and the count label under it.
 */
#include "gui/message/PreviewPage.h"

#include <QVBoxLayout>

PreviewPage::PreviewPage(QWidget *parent) : NotifyingPage("TS3", parent) {
  lbFullText = ui::label(this, "lbFullText", "Все сообщения");
  mmPreviewAll = ui::memo(this, "mmPreviewAll", true);
  mmPreviewAll->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmPreviewAll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lbPreviewCount = ui::label(this, "lbPreviewCount", QString());
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lbFullText);
  // The stretch factor of 1 gives the message box all the spare height.
  layout->addWidget(mmPreviewAll, 1);
  layout->addWidget(lbPreviewCount);
}
