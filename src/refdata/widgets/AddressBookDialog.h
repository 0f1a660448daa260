#pragma once
// AddressBookDialog: "Адресная книга проектов" — the address book "db_addressbook.xml" in file order: the
// navigator with all nine buttons (insert and post hinted "Вставить запись",
// "Постредактирование"), a grid with the columns Исполнитель, Адрес проекта, Компания, Дата, Фото,
// and below it edit boxes bound to the current row, a picture box showing the photograph,
// "Добавить в проект" and "Закрыть".
//
// The Фото column has an ellipsis button (also Enter on the cell): a BMP image chosen in the file
// dialog "Фото проекта" is read first and only then stored into the row, put into editing; an
// image too large for the book is reduced and the user told. Its context menu item
// "Очистить фото..." (Del) empties Фото. Deleting a row asks the common question.
// "Добавить в проект" copies the current row into the open project's row (texts cut to the
// project's widths, the photograph not copied), leaves that row in editing and closes.

#include "refdata/widgets/ReferenceEditForm.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kelvara {

class ReferenceStore;

class AddressBookDialog : public ReferenceEditForm {
    Q_OBJECT
public:
    AddressBookDialog(ReferenceStore &store, Table &project, UserPrompt *prompt, QWidget *parent = nullptr);
    void prepare();

    QLineEdit *executorBox() const { return m_executor; }
    QLineEdit *companyBox() const { return m_company; }
    QLineEdit *addressBox() const { return m_address; }
    QDateEdit *dateBox() const { return m_date; }
    QLabel *photoBox() const { return m_photo; }
    QPushButton *addToProjectButton() const { return m_toProject; }
    QAction *clearPhotoAction() const { return m_clearPhoto; }
    int photoColumn() const { return m_photoColumn; }

    // What the ellipsis button and "Очистить фото..." do for the current row.
    void choosePhoto();
    void clearPhoto();
    void addToProject();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow();
    void write(const QString &field, const QVariant &value);
    bool canChange();

    ReferenceTable &m_book;
    Table &m_project;
    UserPrompt *m_prompt;
    QLineEdit *m_executor = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_address = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_photo = nullptr;
    QPushButton *m_toProject = nullptr;
    QAction *m_clearPhoto = nullptr;
    int m_photoColumn = -1;
    bool m_showing = false;
};

}   // namespace kelvara
