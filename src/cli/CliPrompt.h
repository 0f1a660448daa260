#pragma once
// CliPrompt: the user prompt of kelvara-cli. Nobody is there to answer: questions get the
// cautious answer (No, Cancel), file dialogs are cancelled, and every error or warning notice is
// kept so that the command can end with it as its one-line message.

#include "platform/UserPrompt.h"

#include <QStringList>

namespace kelvara {

class CliPrompt : public UserPrompt {
public:
    PromptAnswer ask(const PromptMessage &m) override
    {
        if (m.icon == PromptIcon::Error || m.icon == PromptIcon::Warning) {
            QString line = m.text;
            line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
            line = line.simplified();
            if (!m.caption.isEmpty() && m.caption != QLatin1String("Kelvara"))
                line = m.caption + QStringLiteral(": ") + line;
            notices << line;
        }
        switch (m.buttons) {
        case PromptButtons::Ok:
            return PromptAnswer::Ok;
        case PromptButtons::OkCancel:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        }
        return PromptAnswer::Cancel;
    }
    QString chooseOpenFile(const FileChoice &) override { return {}; }
    QString chooseSaveFile(const FileChoice &) override { return {}; }

    QStringList notices;   // error and warning notices, one line each
};

}   // namespace kelvara
