#pragma once
// The error of an XML reader in Russian, for the messages of every reader of outside XML (table
// packets, building models). Qt's reader words its errors in English; the user reads here what
// is wrong with the file, and nothing of the reader's own wording reaches a message.

#include <QString>

class QXmlStreamReader;

namespace kelvara {

// "файл обрывается до конца документа", "ожидается открывающий тег", ...; an error the program
// raised itself (raiseError) is returned as it was raised.
QString xmlErrorText(const QXmlStreamReader &reader);

}   // namespace kelvara
