/*
 * Looks up a contact column's descriptor row and reads its visibility flag.
 */
#include "data/contacts/FieldDescriptors.h"

#include "data/DataSet.h"

namespace field_descriptors {

std::optional<bool> wantsShown(DataSet &fields, const QString &field) {
  // A closed data set counts as having no row.
  if (!fields.isOpen() || !fields.locate(QStringLiteral("NAMEDS"), field))
    return std::nullopt;
  const QVariant visible = fields.value(QStringLiteral("FVISIBLE"));
  return !visible.isNull() && visible.toInt() == 1;
}

} // namespace field_descriptors
