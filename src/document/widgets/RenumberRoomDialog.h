#pragma once
// RenumberRoomDialog: "Изменить номер помещения". A centred box of at most 4 digits, prefilled by the
// command with the room's number. "ОК" renumbers the current room through the project document;
// a number that another room (or this one) already has is refused and the dialog stays open.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvara {

class ProjectDocument;

class RenumberRoomDialog : public QDialog {
    Q_OBJECT
public:
    explicit RenumberRoomDialog(ProjectDocument &doc, QWidget *parent = nullptr);

    void setNumber(const QString &number);
    void prepare();
    QLineEdit *numberBox() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

    // "ОК": accepts the dialog if the room took the number.
    void confirm();

private:
    void updateOk();

    ProjectDocument &m_doc;
    QLineEdit *m_edit;
    int m_minimumEditWidth = 0;   // the box's own least width
    QPushButton *m_ok;
};

}   // namespace kelvara
