#pragma once
// Checks of the reference tables the calculation reads, made when a file loads. A table that holds
// nonsense (no hour rows, negative solar heat, a people table without a room temperature the editor
// allows) must not feed the results silently: its load fails with a message naming the file, the
// row and the field, and the owner reports it as it reports any file that cannot be loaded.
//
// Only the calculation tables are checked: solar heat by band, solar ratios, tilt corrections,
// heat from people and the equivalent temperature profiles. Catalogs the user edits are not.

#include "platform/Table.h"

#include <QString>

#include <optional>

namespace kelvara {

// Why the table loaded from fileName cannot be used; nothing when it can (or is not checked).
std::optional<QString> checkReferenceTable(const QString &fileName, const Table &table);

}   // namespace kelvara
