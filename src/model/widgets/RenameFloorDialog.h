#pragma once
// RenameFloorDialog: the new name of a floor or a room. The calling command sets the caption
// ("Переименовать этаж", "Переименовать помещение"). The box is not prefilled: it keeps the text
// last entered. "ОК" is enabled exactly when the box is not blank after trimming.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvara {

class RenameFloorDialog : public QDialog {
    Q_OBJECT
public:
    explicit RenameFloorDialog(QWidget *parent = nullptr);

    // The steps of showing the dialog: "ОК" follows the box.
    void prepare();
    QString text() const;
    // The longest name the field it goes to can hold; the box takes no more.
    void setMaxLength(int length);
    QLineEdit *nameBox() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }

private:
    void updateOk();

    QLineEdit *m_edit;
    int m_minimumEditWidth = 0;   // the box's own least width
    QPushButton *m_ok;
};

}   // namespace kelvara
