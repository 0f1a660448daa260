/*
 * Turns the error state of a QXmlStreamReader into a Russian message. An error the program raised
 * itself comes back in its own words, and a few error kinds map to fixed texts. A document that is
 * not well formed is matched by the opening words of the reader's English message against a table,
 * and the first match wins. Anything left unmatched becomes a general message about broken
 * structure, so none of the reader's English text is returned.
 */
#include "platform/XmlErrorText.h"

#include <QXmlStreamReader>

#include <array>
#include <utility>

namespace kelvara {

QString xmlErrorText(const QXmlStreamReader &reader)
{
    switch (reader.error()) {
    case QXmlStreamReader::NoError:
        // With no error the result is an empty string, which callers can test with isEmpty.
        return {};
    case QXmlStreamReader::CustomError:
        return reader.errorString();   // raised by the program, in its words
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("файл обрывается до конца документа XML");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("неожиданный элемент XML");
    case QXmlStreamReader::NotWellFormedError:
        // Only this kind falls through to the prefix table below.
        break;
    }
    // the reader's messages of a document that is not well formed, by the start of their English text
    static const std::array<std::pair<const char *, const char *>, 27> known{{
        {"Start tag expected", "ожидается открывающий тег"},
        {"Invalid character reference", "неверная ссылка на символ"},
        {"Invalid XML character", "недопустимый в XML символ"},
        {"Encountered incorrectly encoded content", "неверная кодировка текста (ожидается UTF-8)"},
        {"Opening and ending tag mismatch", "открывающий и закрывающий теги не совпадают"},
        {"Extra content at end of document", "лишнее содержимое после конца документа"},
        {"Premature end of document", "файл обрывается до конца документа XML"},
        {"Invalid document", "неверный документ XML"},
        {"Invalid entity value", "неверное значение сущности"},
        {"Sequence ']]>' not allowed", "последовательность \"]]>\" недопустима в тексте"},
        {"Namespace prefix", "не объявлен префикс пространства имен"},
        {"Illegal namespace declaration", "неверное объявление пространства имен"},
        {"Attribute", "атрибут повторяется или задан неверно"},
        {"Unexpected character", "неожиданный символ"},
        {"Invalid XML version", "неверная версия XML"},
        {"Unsupported XML version", "неподдерживаемая версия XML"},
        {"The standalone pseudo attribute", "неверное объявление XML"},
        {"Standalone accepts only yes or no", "неверное объявление XML"},
        {"Invalid attribute in XML declaration", "неверное объявление XML"},
        {"XML declaration not at start", "объявление XML не в начале документа"},
        {"Encoding", "неподдерживаемая кодировка документа"},
        {"Recursive entity detected", "рекурсивная сущность"},
        {"Entity", "сущность не объявлена"},
        {"Reference to", "ссылка на внешнюю или неразобранную сущность"},
        {"Invalid processing instruction name", "неверное имя инструкции обработки"},
        {"Expected", "нарушена структура XML"},
        {"Unexpected", "нарушена структура XML"},
    }};
    // Entries are tried from the top. A short prefix such as "Attribute", "Expected" or
    // "Unexpected" must stay below the longer ones that begin the same way; for example,
    // "Unexpected character" has to be matched before "Unexpected".
    const QString english = reader.errorString();
    for (const auto &[start, russian] : known)
        if (english.startsWith(QLatin1String(start)))
            return QString::fromUtf8(russian);
    // Checked only when no prefix matched. This message does not start with a fixed phrase, so it
    // is found by substring.
    if (english.contains(QLatin1String(" is an invalid encoding name")))
        return QStringLiteral("неверное имя кодировки документа");
    // The general message for any English text the table does not know.
    return QStringLiteral("нарушена структура XML");
}

}   // namespace kelvara
