#pragma once
// Reading a file the user names (a project, a JSON document, an XML data packet): whole, into
// memory, and only when it is an ordinary file of a size the program can take. A device, a FIFO,
// a folder or a socket is refused before it is opened ("не является файлом": /dev/zero would never
// end, a FIFO would wait for a writer), and so is a file above the size cap, whose size is checked
// before reading and again while reading (a file that grows meanwhile is cut off at the cap).

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace kelvara {

class InputFileError : public std::runtime_error {
public:
    explicit InputFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The largest input file the program reads: a project of 999 rooms with every text field full
// takes some 15 MB, the reference tables a few hundred KB.
inline constexpr qint64 kMaxInputFileSize = qint64(32) << 20;

// The whole content of `path`. Throws InputFileError with a message naming the file (in native
// separators): missing, not an ordinary file, too large, or unreadable.
QByteArray readInputFile(const QString &path, qint64 maxSize = kMaxInputFileSize);

// The refusal of a file above the cap, for readers that learn the size another way.
QString tooLargeMessage(const QString &path, qint64 size, qint64 maxSize = kMaxInputFileSize);

}   // namespace kelvara
