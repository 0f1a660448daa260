// Reading a file the user names: an ordinary file is read whole; a device, a FIFO, a folder, a
// missing file and a file above the size cap are refused with a message naming it, before any read.

#include "platform/InputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace kelvara;

#ifndef Q_OS_WIN   // devices, FIFOs and symbolic links as POSIX systems have them

TEST(InputFile, OrdinaryFilesAreReadAndEverythingElseIsRefusedByName)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.xml");
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'x'));
    }
    EXPECT_EQ(readInputFile(small), QByteArray(3000, 'x'));
    EXPECT_EQ(readInputFile(small, 3000).size(), 3000);

    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("zero-link");
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    const auto native = [](const QString &p) { return QDir::toNativeSeparators(p); };
    const struct {
        QString path;
        qint64 cap;
        QString message;
    } refused[] = {
        {"/dev/zero", kMaxInputFileSize, "\"/dev/zero\" не является файлом."},
        {link, kMaxInputFileSize, QStringLiteral("\"%1\" не является файлом.").arg(native(link))},
        {fifo, kMaxInputFileSize, QStringLiteral("\"%1\" не является файлом.").arg(native(fifo))},
        {dir.path(), kMaxInputFileSize, QStringLiteral("\"%1\" не является файлом.").arg(native(dir.path()))},
        {dir.filePath("none.xml"), kMaxInputFileSize,
         QStringLiteral("Файл \"%1\" не найден.").arg(native(dir.filePath("none.xml")))},
        {small, 2999,
         QStringLiteral("Файл \"%1\" слишком велик (0.0 МБ): допускается не более 0.0 МБ").arg(native(small))},
    };
    for (const auto &c : refused) {
        try {
            readInputFile(c.path, c.cap);
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const InputFileError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(tooLargeMessage("/tmp/big.qtx2", qint64(100) << 20),
              "Файл \"/tmp/big.qtx2\" слишком велик (100.0 МБ): допускается не более 32.0 МБ");
}

#endif
