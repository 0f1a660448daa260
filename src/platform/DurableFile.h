#pragma once
// Durable replacement of a file: every save of the program and of kelvara-cli ends here.
//
// The new content goes into a temporary file beside the target, named
// ".<target name>.<process id>-<6 letters>.kelvara-tmp"; it is flushed to the disk, closed, renamed
// over the target in one step (the target is the old file or the new one at every moment, never
// missing), and the folder is flushed so that the rename itself survives a power cut. A failing
// step removes the temporary file before the error is raised. A temporary file that a killed save
// left behind is removed by the next save of the same target: one whose process is gone, or that is
// hours old; the temporary of another save of the same file that runs at this moment stays.
//
// A target that exists and is not a regular file (a character device such as /dev/null, a FIFO, a
// link to one of them) is written into directly, without a temporary and a rename: it is never
// replaced by a regular file, and a FIFO's reader gets the data.
//
// Errors name the cause the user can act on: the disk is full, the folder cannot be written, the
// file is read-only (it is not replaced behind the user's back, also not for the superuser when
// the file has no write permission bit), the folder is missing, the target
// is a folder, another program holds the file.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kelvara {

class FileWriteError : public std::runtime_error {
public:
    enum Cause {
        DiskFull,
        NotWritable,
        ReadOnlyFile,
        ReadOnlyDisk,
        FolderMissing,
        TargetIsFolder,
        InUse,
        Changed,
        Other
    };

    FileWriteError(Cause cause, const QString &message)
        : std::runtime_error(message.toStdString()), m_cause(cause), m_message(message)
    {}
    Cause cause() const { return m_cause; }
    QString message() const { return m_message; }

private:
    Cause m_cause;
    QString m_message;
};

// The steps of writeFileDurably, in order.
enum class WriteStep {
    RemoveStale,   // stale temporaries of the target
    Create,        // the temporary file
    Write,
    FlushFile,
    Close,
    Rename,   // over the target
    FlushFolder,
};

// Writes `bytes` as the file `path`, replacing it in one step. A target without write permission is
// refused. An existing target keeps its permissions; a new one gets those of an ordinary new file. Raises FileWriteError; the target is
// then as it was and no temporary file is left.
void writeFileDurably(const QString &path, const QByteArray &bytes);

// What a file was when it was read: which file (device and inode, through links) and its size and
// time of change. Two saves never leave the same stamp: the rename gives the target a new inode.
struct FileStamp {
    bool exists = false;
    quint64 device = 0, inode = 0;
    qint64 size = 0, changedNs = 0;
    bool operator==(const FileStamp &) const = default;
};
FileStamp fileStamp(const QString &path);

// A read, change and write back (a recalculation written into its file): writes as writeFileDurably
// does, but only while the file is still the one stamped when it was read; otherwise another writer
// came between, its file stays, and FileWriteError with the cause Changed says so. Writers of the
// program wait for each other in a folder (an advisory lock held while a save checks and replaces its
// target), so the check and the replacement are one step for them.
void writeFileDurablyIfUnchanged(const QString &path, const QByteArray &bytes, const FileStamp &expected);

// The temporary files of `path` left by saves that can no longer finish, and their removal
// (returns how many were removed).
QStringList staleTemporaries(const QString &path);
int removeStaleTemporaries(const QString &path);
// Whether `fileName` (a name without folder) is a temporary file of a save to `targetName`.
bool isTemporaryOf(const QString &fileName, const QString &targetName);

// Test hook, called before each step: returning an errno value makes the step fail as the system
// would with that error; throwing interrupts the save there. Empty: no faults.
void setWriteFaultHook(std::function<int(WriteStep)> hook);

}   // namespace kelvara
