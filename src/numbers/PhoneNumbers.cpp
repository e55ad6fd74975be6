/*
 * Checks written phone numbers with libphonenumber for one region fixed at construction. check
 * refuses letters first, then parses with the region code, then validates, and only a valid number
 * is formatted to E.164; each failure instead fills reason with a text chosen from the library's
 * result. The constructor trims and upper-cases the region and falls back to defaultRegion when
 * the library does not know it.
 */
#include "numbers/PhoneNumbers.h"

#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

// Parse errors not listed, NO_PARSING_ERROR included, fall through to the same text as
// NOT_A_NUMBER.
QString parseFailure(PhoneNumberUtil::ErrorType error) {
  switch (error) {
  case PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR:
    return QStringLiteral(u"неизвестный код страны");
  case PhoneNumberUtil::NOT_A_NUMBER:
    return QStringLiteral(u"не номер телефона");
  case PhoneNumberUtil::TOO_SHORT_AFTER_IDD:
  case PhoneNumberUtil::TOO_SHORT_NSN:
    return QStringLiteral(u"слишком короткий");
  case PhoneNumberUtil::TOO_LONG_NSN:
    return QStringLiteral(u"слишком длинный");
  case PhoneNumberUtil::NO_PARSING_ERROR:
    break;
  }
  return QStringLiteral(u"не номер телефона");
}

// Used only after a parse succeeded but validation failed: the possibility check separates a wrong
// length from digits that fit a length yet match no range of the plan.
QString lengthFailure(PhoneNumberUtil::ValidationResult result) {
  switch (result) {
  case PhoneNumberUtil::TOO_SHORT:
    return QStringLiteral(u"слишком короткий");
  case PhoneNumberUtil::TOO_LONG:
    return QStringLiteral(u"слишком длинный");
  case PhoneNumberUtil::INVALID_COUNTRY_CODE:
    return QStringLiteral(u"неизвестный код страны");
  default:
    return QStringLiteral(u"такого номера нет в плане нумерации страны");
  }
}

// QChar::isLetter accepts letters of any script, Cyrillic included.
bool hasLetter(const QString &written) {
  for (QChar c : written)
    if (c.isLetter())
      return true;
  return false;
}

} // namespace

// " ru " is taken as "RU"; regionCode_ is built from region_, which works because region_ is
// declared first and so initialised first.
PhoneNumbers::PhoneNumbers(const QString &region)
    : region_(knownRegion(region.trimmed().toUpper()) ? region.trimmed().toUpper() : defaultRegion()),
      regionCode_(region_.toStdString()) {}

bool PhoneNumbers::knownRegion(const QString &region) {
  // The length test admits only two-letter codes; the library gives 0 for a region it does not
  // know.
  return region.size() == 2 && PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region.toStdString()) != 0;
}

QString PhoneNumbers::defaultRegion() {
  // A locale without a known territory falls back to "RU".
  const QString territory = QLocale::territoryToCode(QLocale::system().territory());
  return knownRegion(territory) ? territory : QStringLiteral("RU");
}

CheckedNumber PhoneNumbers::check(const QString &written) const {
  CheckedNumber checked;
  // libphonenumber reads letters as a phone keypad would ("1-800-FLOWERS"); a contact's
  // number with letters is a typing slip, not a vanity number.
  if (hasLetter(written)) {
    checked.reason = QStringLiteral(u"в номере есть буквы");
    return checked;
  }
  const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
  PhoneNumber number;
  const PhoneNumberUtil::ErrorType error = util.Parse(written.toStdString(), regionCode_, &number);
  if (error != PhoneNumberUtil::NO_PARSING_ERROR) {
    checked.reason = parseFailure(error);
    return checked;
  }
  if (!util.IsValidNumber(number)) {
    checked.reason = lengthFailure(util.IsPossibleNumberWithReason(number));
    return checked;
  }
  std::string e164;
  // The E.164 form is "+" followed by the country code and national number, which digits() relies
  // on when it drops the first character.
  util.Format(number, PhoneNumberUtil::E164, &e164);
  checked.valid = true;
  checked.e164 = QString::fromStdString(e164);
  return checked;
}
