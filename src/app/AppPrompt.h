#pragma once
// AppPrompt: the UserPrompt of the running program — modal message boxes and file dialogs over
// the active window. Buttons are the standard ones, so they speak the language of the Qt
// translation the program loads ("Да", "Нет", "Отмена").

#include "platform/UserPrompt.h"

class QWidget;

namespace kelvara {

class AppPrompt : public UserPrompt {
public:
    explicit AppPrompt(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    PromptAnswer ask(const PromptMessage &message) override;
    QString chooseOpenFile(const FileChoice &choice) override;
    QString chooseSaveFile(const FileChoice &choice) override;
    void beep() override;

    // "Описание|*.ext" as the commands give it, in the form of a Qt file dialog filter.
    static QString qtFilter(const QString &filter);

private:
    QWidget *parentWidget() const;
    QWidget *m_parent;
};

} // namespace kelvara
