#pragma once
// UpdateOfferDialog: the dialog "Обновление" showing the running and the offered version, the download
// address and the changes. "Загрузить с сайта" opens the address in the browser only when it is an
// http or https address; anything else is shown to the user, never opened.

#include "platform/UserPrompt.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvara {

class Shell;
struct UpdateOffer;

class UpdateOfferDialog : public QDialog {
    Q_OBJECT
public:
    UpdateOfferDialog(UserPrompt &prompt, Shell &shell, QWidget *parent = nullptr);

    void fill(const UpdateOffer &offer);
    void openSource();

    QLineEdit *currentVersion() const { return m_current; }
    QLineEdit *newVersion() const { return m_new; }
    QLineEdit *source() const { return m_source; }
    QPlainTextEdit *changes() const { return m_changes; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    UserPrompt &m_prompt;
    Shell &m_shell;
    QLineEdit *m_current = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_source = nullptr;
    QPlainTextEdit *m_changes = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_cancel = nullptr;
};

}   // namespace kelvara
