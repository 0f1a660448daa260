#include "refdata/ReferenceTable.h"

#include "platform/DurableFile.h"
#include "platform/InputFile.h"
#include "platform/XmlPacket.h"
#include "refdata/ReferenceChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvara {

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error =
                QStringLiteral("не удается создать папку \"%1\"").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    try {
        writeFileDurably(path, bytes);
    } catch (const FileWriteError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

ReferenceTable::ReferenceTable(ReferenceLayout layout, QObject *parent)
    : Table(layout.fileName, parent), m_layout(std::move(layout))
{
    resetToBuiltIn();
    // every stored change of a row is written to the file once the table is told of it
    onRowChange = [this](const RowChange &c) {
        if (c.kind != RowChangeKind::Reset)
            m_unwritten = true;
    };
    connect(this, &Table::rowsChanged, this, &ReferenceTable::writeChange);
    connect(this, &Table::stateChanged, this, &ReferenceTable::writeChange);
}

bool ReferenceTable::writesBack() const
{
    return m_layout.binding == ReferenceBinding::Kept && !m_path.isEmpty() && m_state != LoadState::Unbound &&
           m_state != LoadState::Failed;
}

bool ReferenceTable::writeNow(QString *error)
{
    QByteArray bytes;
    try {
        bytes = writeXmlPacket(*this);
    } catch (const TableError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return writeFileAtomically(m_path, bytes, error);
}

void ReferenceTable::writeChange()
{
    if (!m_unwritten || isEditing() || controlsDisabled() || !writesBack())
        return;
    QString error;
    if (!writeNow(&error)) {
        m_writeError =
            QStringLiteral("Не удается записать файл \"%1\": %2").arg(QDir::toNativeSeparators(m_path), error);
        emit writeFailed(m_writeError);
        return;
    }
    m_unwritten = false;
    m_writeError.clear();
    // the file holds the table now: close() has nothing left to write
    setChangedSinceLoad(false);
}

ReferenceTable::~ReferenceTable() = default;

void ReferenceTable::setLayout(ReferenceLayout layout)
{
    if (m_state != LoadState::Unbound)
        throw TableError(QStringLiteral("Таблица \"%1\" открыта").arg(m_layout.fileName));
    m_layout = std::move(layout);
    resetToBuiltIn();
}

void ReferenceTable::resetToBuiltIn()
{
    emptyTable();
    setFields(m_layout.fields);
    setSortField(m_layout.sortField);
    setReadOnly(m_layout.readOnly);
    setChangedSinceLoad(false);
}

void ReferenceTable::loadFile(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = readInputFile(path);   // not a FIFO or device, not above the size cap
    } catch (const InputFileError &e) {
        throw TableError(e.message());
    }
    loadXmlPacket(*this, bytes, QDir::toNativeSeparators(path));
    // a calculation table holding nonsense counts as a file that could not be loaded
    if (const auto why = checkReferenceTable(QFileInfo(path).fileName(), *this))
        throw TableError(*why);
    setReadOnly(m_layout.readOnly);
}

void ReferenceTable::openKept(const QString &path, const QString &writePath)
{
    if (m_state != LoadState::Unbound)
        close();
    resetToBuiltIn();
    m_path = writePath.isEmpty() ? path : writePath;
    m_source = path;
    m_error.clear();
    m_unwritten = false;
    if (!QFileInfo::exists(path)) {
        m_state = LoadState::Missing;
        return;
    }
    try {
        loadFile(path);
        m_state = LoadState::Loaded;
    } catch (const TableError &e) {
        resetToBuiltIn();
        setReadOnly(true);   // nothing typed here could be saved without destroying the file
        m_state = LoadState::Failed;
        m_error = e.message();
        throw;
    }
}

void ReferenceTable::loadOnce(const QString &path)
{
    if (m_state != LoadState::Unbound)
        close();
    resetToBuiltIn();
    m_path.clear();
    m_source = path;
    m_error.clear();
    try {
        if (!QFileInfo::exists(path))
            throw TableError(
                QStringLiteral("Не удается открыть файл \"%1\": файл не найден").arg(QDir::toNativeSeparators(path)));
        loadFile(path);
        m_state = LoadState::Loaded;
    } catch (const TableError &e) {
        resetToBuiltIn();
        m_state = LoadState::Failed;
        m_error = e.message();
        throw;
    }
}

WriteBackResult ReferenceTable::close(const QString &fallbackFolder)
{
    WriteBackResult result;
    result.fileName = m_layout.fileName;
    result.path = m_path;
    if (isEditing()) {
        try {
            post();
        } catch (...) {
            cancel();
        }
    }
    const bool kept = m_layout.binding == ReferenceBinding::Kept && !m_path.isEmpty() &&
                      m_state != LoadState::Unbound && m_state != LoadState::Failed;
    // A file that was missing and got no rows is not created: an empty table written in its place
    // would hide at the next start that the file is gone, and a calculation table would then load
    // as a valid but empty one.
    // (A table read from a template and written elsewhere counts as present while its template is.)
    const bool missingWithRows = !QFileInfo::exists(m_path) && !QFileInfo::exists(m_source) && totalRowCount() > 0;
    if (kept && (changedSinceLoad() || m_unwritten || missingWithRows)) {
        QByteArray bytes;
        try {
            bytes = writeXmlPacket(*this);
        } catch (const TableError &e) {
            result.outcome = WriteBackResult::Failed;
            result.error = e.message();
        }
        if (result.outcome != WriteBackResult::Failed) {
            QString error;
            if (writeFileAtomically(m_path, bytes, &error)) {
                result.outcome = WriteBackResult::Written;
            } else {
                result.error = error;
                result.outcome = WriteBackResult::Failed;
                if (!fallbackFolder.isEmpty()) {
                    const QString copy = QDir(fallbackFolder).filePath(m_layout.fileName);
                    QString copyError;
                    if (writeFileAtomically(copy, bytes, &copyError)) {
                        result.outcome = WriteBackResult::WrittenElsewhere;
                        result.copyPath = copy;
                    } else {
                        result.error += QStringLiteral("; ") + copyError;
                    }
                }
            }
        }
    }
    m_path.clear();
    m_state = LoadState::Unbound;
    m_error.clear();
    m_writeError.clear();
    resetToBuiltIn();
    m_unwritten = false;
    return result;
}

}   // namespace kelvara
