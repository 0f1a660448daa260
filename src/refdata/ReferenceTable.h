#pragma once
// ReferenceTable: one file of Xml_db held as an in-memory Table with its file binding.
//
// Kept: openKept() loads the file if it exists, else the table starts empty with the built-in
// fields; the path is remembered and close() writes the table back, as a whole, when it changed
// since loading or when the file does not exist — otherwise the file stays byte for byte as it
// was. Read once: loadOnce() loads the file (missing or unreadable fails) and nothing is written.
//
// A write-back is atomic (a complete new file beside the old one, then replaced). A kept table is
// written back at each stored change (a row posted, deleted or the rows replaced by an edit), once
// the table is in browse state and its views are told, so nothing typed waits for the program's
// end; close() writes what could not be written then. When the folder cannot be written, the
// table is saved into a fallback folder instead at close and the result says where; only when that
// fails too are the run's edits of that table lost, and the result says so.
//
// A kept file that exists but cannot be read (malformed, unreadable) leaves the table empty with
// its built-in fields and read-only, and is never overwritten: the damaged file stays for repair.

#include "platform/Table.h"
#include "refdata/ReferenceLayouts.h"

namespace kelvara {

struct WriteBackResult {
    enum Outcome {
        NotNeeded,          // unchanged and the file exists (or read once, or unbound)
        Written,            // written to its file
        WrittenElsewhere,   // its folder could not be written: a copy went to copyPath
        Failed,             // nothing could be written: the edits of this run are lost
    };
    Outcome outcome = NotNeeded;
    QString fileName;   // "db_tip_svetoproz.xml"
    QString path;       // its place in Xml_db
    QString copyPath;   // WrittenElsewhere: where the copy is
    QString error;      // why the file itself could not be written

    bool isProblem() const { return outcome == WrittenElsewhere || outcome == Failed; }
};

class ReferenceTable : public Table {
    Q_OBJECT
public:
    enum class LoadState {
        Unbound,   // never opened, or closed
        Loaded,    // read from its file
        Missing,   // kept table whose file does not exist: empty with the built-in fields
        Failed,    // the file could not be read: empty with the built-in fields
    };

    explicit ReferenceTable(ReferenceLayout layout, QObject *parent = nullptr);
    ~ReferenceTable() override;

    const ReferenceLayout &layout() const { return m_layout; }
    QString fileName() const { return m_layout.fileName; }
    ReferenceBinding binding() const { return m_layout.binding; }
    QString path() const { return m_path; }           // the remembered path of a kept table
    QString sourcePath() const { return m_source; }   // the path last opened or loaded
    LoadState loadState() const { return m_state; }
    QString loadError() const { return m_error; }
    bool isLoaded() const { return m_state == LoadState::Loaded; }

    // Open kept: throws TableError when the file exists but cannot be read (the table is then
    // empty, read-only, and its file is never overwritten). `writePath`, when given, is where the
    // table writes itself back instead of `path` (the user's copy of a shipped template).
    void openKept(const QString &path, const QString &writePath = QString());
    // Load once: throws TableError when the file is missing or cannot be read (the table is then
    // empty with its built-in fields).
    void loadOnce(const QString &path);
    // Ends the binding; a kept table writes itself back first. A pending edit is posted first
    // (cancelled if it cannot be posted). The table is left empty with its built-in fields.
    // `fallbackFolder`: where a copy goes when the file's folder cannot be written.
    WriteBackResult close(const QString &fallbackFolder = QString());

    // Another file's layout for an unbound table (PeopleSet takes the file of each activity).
    void setLayout(ReferenceLayout layout);

    // Empty with the built-in fields, sort field and read-only flag of the layout.
    void resetToBuiltIn();

    // Why the last write-back at a change failed (empty: it did not, or none was tried).
    QString writeError() const { return m_writeError; }

signals:
    // A write-back at a change failed; `error` names the file and the cause. The change stays in
    // memory and close() tries again (with the fallback folder).
    void writeFailed(const QString &error);

private:
    void loadFile(const QString &path);
    bool writesBack() const;
    // Writes the table to its file now; false with the reason in *error.
    bool writeNow(QString *error);
    void writeChange();

    ReferenceLayout m_layout;
    QString m_path;
    QString m_source;
    LoadState m_state = LoadState::Unbound;
    QString m_error;
    QString m_writeError;
    bool m_unwritten = false;   // a stored change not yet written to the file
};

// Writes bytes atomically: a complete new file beside `path`, then it replaces the old one.
// Returns false with the reason in *error.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error);

}   // namespace kelvara
