/*
 * Moves data between an address-book Table and a project Table, and reads image files into a
 * size-limited BMP for storage. copyToProject copies the current entry's date and text fields into
 * the project row, and addFromProject appends a new book entry. Both cut texts to their field
 * widths with fitted. readPhoto either keeps a small BMP file as it is or re-encodes and shrinks
 * the image, reporting any failure in Photo::error.
 */
#include "refdata/AddressBook.h"

#include "platform/Table.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace kelvara::AddressBook {

namespace {

// The text cut to the width of the field (no cut for a field without width).
QString fitted(const Table &t, const QString &field, const QString &text)
{
    const int size = t.fieldDef(t.fieldIndexOrThrow(field)).size;
    // Example: for a field of size 10, a 14-character text keeps its first 10 characters. A size
    // of 0 never cuts.
    return size > 0 && text.size() > size ? text.left(size) : text;
}

QByteArray bmpBytes(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return {};
    return out;
}

}   // namespace

void copyToProject(const Table &book, Table &project)
{
    // Without a current entry nothing is copied and the project is not put into editing.
    if (!book.hasCurrent())
        return;
    // An edit already in progress is kept, so the copied values join the values already changed.
    if (!project.isEditing())
        project.edit();
    const QVariant date = book.value(kDate);
    project.setValue(QStringLiteral("Дата"), date);
    const struct {
        const QString &from;
        QString to;
    } texts[] = {{kAddress, QStringLiteral("Адрес")},
                 {kCompany, QStringLiteral("Компания")},
                 {kExecutor, QStringLiteral("Исполнитель")}};
    for (const auto &t : texts)
        project.setValue(t.to, fitted(project, t.to, book.asString(t.from)));
}

QStringList addFromProject(Table &book, const QString &executor, const QString &company, const QString &address)
{
    QStringList cut;
    const struct {
        const QString &field;
        const QString &text;
    } texts[] = {{kExecutor, executor}, {kCompany, company}, {kAddress, address}};
    book.insert();
    try {
        for (const auto &t : texts) {
            const QString value = fitted(book, t.field, t.text);
            // Fields whose text was cut are reported back so the caller can tell the user.
            if (value.size() < t.text.size())
                cut << t.field;
            book.setValue(t.field, value);
        }
        book.post();
    } catch (...) {
        // Any failure drops the inserted row before rethrowing, so the book is not left in its
        // insert state.
        book.cancel();
        throw;
    }
    return cut;
}

Photo readPhoto(const QString &path)
{
    Photo p;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        p.error = QStringLiteral("Файл \"%1\" не найден.").arg(QDir::toNativeSeparators(path));
        return p;
    }
    p.fileSize = info.size();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    p.original = reader.size();
    QImage image = reader.read();
    if (image.isNull()) {
        p.error = QStringLiteral("Файл \"%1\" не является изображением, которое можно прочитать: %2")
                      .arg(QDir::toNativeSeparators(path), reader.errorString());
        return p;
    }
    p.original = image.size();
    // A BMP file within the limit is stored byte for byte, so it is neither decoded nor
    // re-encoded.
    if (format == "bmp" && p.fileSize <= kMaxPhotoBytes) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            p.error = QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), f.errorString());
            return p;
        }
        p.bytes = f.readAll();
        p.stored = p.original;
        return p;
    }
    // 24 bits per pixel, rows padded to 4 bytes, plus the headers
    auto bmpSize = [](QSize s) { return qint64((s.width() * 3 + 3) / 4 * 4) * s.height() + 138; };
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    QSize size = image.size();
    if (bmpSize(size) > kMaxPhotoBytes) {
        // File size grows with pixel area, so each side is scaled by the square root of the ratio;
        // when the size is four times the limit less 1024 bytes, k is 0.5. The 1024-byte margin
        // absorbs row padding and rounding.
        const double k = std::sqrt(double(kMaxPhotoBytes - 1024) / double(bmpSize(size)));
        size = QSize(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    p.bytes = bmpBytes(image.convertToFormat(QImage::Format_RGB888));
    if (p.bytes.isEmpty()) {
        p.error =
            QStringLiteral("Не удалось сохранить изображение из файла \"%1\".").arg(QDir::toNativeSeparators(path));
        return p;
    }
    // The stored size is taken after scaling, since KeepAspectRatio may produce one side slightly
    // smaller than requested.
    p.stored = image.size();
    return p;
}

}   // namespace kelvara::AddressBook
