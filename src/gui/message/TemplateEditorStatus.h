#pragma once
// The count beside the template editor ("characters / parts SMS", parts as the message count
// reckons them) and a red mark on every character the Windows Cyrillic code page cannot
// hold, so such a text is noticed before it is saved or sent (both refuse it).
//
// A keystroke costs what the editor itself spends on it: the figures are kept per line
// (text block) and only the lines a change touches are looked at again, as the editor
// lays out only those.
#include "compose/CurrentLanguage.h"
#include "gsm/LongTextMode.h"

#include <QObject>

#include <memory>

class QCheckBox;
class TranslitTable;
class QLabel;
class QPlainTextEdit;

class TemplateEditorStatus : public QObject {
  Q_OBJECT
public:
  // language: the transliteration table of the set in force counts when the box is ticked.
  TemplateEditorStatus(QPlainTextEdit *editor, QCheckBox *translit, QLabel *count, LanguageSource language,
                       QObject *parent = nullptr);
  ~TemplateEditorStatus() override;

  // Looks at every line again: after the transliteration box or table changed.
  void refresh();
  // Shows the figures as they stand.
  void update();
  // Parts are counted as a long text goes out in this mode (that of the channel in use).
  void setLongTextMode(LongTextMode mode);
  // The count text for a template: "<characters> / <parts> SMS", transliterated with translit
  // when one is given.
  static QString countText(const QString &text, const TranslitTable *translit,
                           LongTextMode mode = LongTextMode::Numbered);

  struct Totals;

private:
  class Marker;
  QPlainTextEdit *editor_;
  QCheckBox *translit_;
  QLabel *count_;
  std::shared_ptr<Totals> totals_;
  Marker *marker_;
  LanguageSource language_;
  LongTextMode longTexts_ = LongTextMode::Numbered;
};
