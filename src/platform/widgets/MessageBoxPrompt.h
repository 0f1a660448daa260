#pragma once
// MessageBoxPrompt: UserPrompt over QMessageBox and QFileDialog. Standard button texts come from
// Qt's own translation loaded by the program ("Да", "Нет", "Отмена"). The file dialogs start in
// the open project's folder when a command proposes only a name.

#include "platform/UserPrompt.h"

#include <QPointer>
#include <QWidget>

namespace kelvara {

class MessageBoxPrompt : public UserPrompt {
public:
    explicit MessageBoxPrompt(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    PromptAnswer ask(const PromptMessage &message) override;
    QString chooseOpenFile(const FileChoice &choice) override;
    QString chooseSaveFile(const FileChoice &choice) override;
    QString chooseSaveFileAndFilter(const FileChoice &choice, int *filterIndex) override;
    void beep() override;
    // "Файл записан: …" with the buttons "Открыть папку" (the file's folder in the file manager) and "ОК".
    void fileWritten(const QString &path, const QString &caption) override;

    // "Описание|*.ext|Другое|*.a;*.b" -> "Описание (*.ext);;Другое (*.a *.b)"
    static QString qtFilter(const QString &pairs);

private:
    QPointer<QWidget> m_parent;
};

}   // namespace kelvara
