#pragma once
// The field descriptors (RB_FIELDS through IBFields): which contact columns the operator
// wants shown.
#include <QString>

#include <optional>

class DataSet;

namespace field_descriptors {

// Whether the descriptor row of field (NAMEDS equal, case-sensitive) wants the column
// shown: FVISIBLE 1 shows it, any other value or NULL hides it. Empty when no row
// describes the field. Moves the current row of the descriptor data set.
std::optional<bool> wantsShown(DataSet &fields, const QString &field);

} // namespace field_descriptors
