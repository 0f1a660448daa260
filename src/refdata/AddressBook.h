#pragma once
// AddressBook: the data moves between the address book of projects ("db_addressbook.xml") and
// the open project's row (QueryProjectData), and the reading of a photograph into the book.
//
// The project row's texts are narrower than the book's (company 20, executor 50 characters):
// copying into the project cuts each text to the width of its project field. The book's address
// (70) is narrower than the project's (100): copying into the book cuts it and says so.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kelvara {

class Table;

namespace AddressBook {

// Field names of the book.
inline const QString kExecutor = QStringLiteral("Исполнитель");
inline const QString kAddress = QStringLiteral("Адрес проекта");
inline const QString kCompany = QStringLiteral("Компания");
inline const QString kDate = QStringLiteral("Дата");
inline const QString kPhoto = QStringLiteral("Фото");

// "Добавить в проект": the current row of the book into the project's current row, which is put
// into editing unless it is being edited or inserted, and left so (the project panel posts it).
// Дата, Адрес, Компания, Исполнитель are set; the photograph is not copied. Throws TableError.
void copyToProject(const Table &book, Table &project);

// "Добавить в адресную книгу": a new row inserted at the book's current position with the three
// texts, posted; Дата and Фото stay empty. Returns the names of the fields whose text was cut to
// the book's width (empty when everything fitted). Throws TableError (a read-only book), the new
// row then dropped.
QStringList addFromProject(Table &book, const QString &executor, const QString &company, const QString &address);

// A photograph read from a file for the Фото field.
struct Photo {
    QByteArray bytes;   // what goes into the field (a BMP image); empty on failure
    QString error;      // why the file could not be taken
    QSize original;     // the picture's size in the file
    QSize stored;       // the size of the picture stored
    qint64 fileSize = 0;
    bool reduced() const { return !bytes.isEmpty() && stored != original; }
};

// The largest photograph the book stores; a larger image is reduced until its BMP fits.
inline constexpr qint64 kMaxPhotoBytes = 8 * 1024 * 1024;

// Reads an image file. A BMP file that fits is stored byte for byte; another image format is
// stored as BMP; an image whose BMP would exceed kMaxPhotoBytes is scaled down to fit (the caller
// tells the user). A missing or unreadable file, or one that holds no image, gives an error.
Photo readPhoto(const QString &path);

}   // namespace AddressBook

}   // namespace kelvara
