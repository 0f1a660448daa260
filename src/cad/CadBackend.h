#pragma once
// What the CAD link needs of the running CAD application, as an abstract backend: the running
// application object, its active document, the document's path and name, sending a command line,
// reading a system variable, and the document events BeginCommand, EndCommand and BeginClose.
//
// Every call may fail (no application runs, the drawing no longer answers, the bridge broke or
// answered nonsense): it then throws CadError. The link swallows these errors where the rules say
// so. Events are delivered on the user-interface thread, never from inside a call of the link.

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace kelvara {

class CadError : public std::runtime_error {
public:
    explicit CadError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A CAD side the link must not talk to (a bridge served by another user): the user is told
// `userText` instead of the usual "no drawing" message.
class CadRefusal : public CadError {
public:
    CadRefusal(const QString &message, const QString &userText) : CadError(message), m_userText(userText) {}
    QString userText() const { return m_userText; }

private:
    QString m_userText;
};

class CadApplication;

// One drawing open in the CAD application. Its events flow only while it is attached.
class CadDocument : public QObject {
    Q_OBJECT
public:
    virtual QString path() = 0;
    virtual QString name() = 0;
    // The application object the document belongs to.
    virtual std::shared_ptr<CadApplication> application() = 0;
    // A command line executed as if typed ("_dist\r").
    virtual void sendCommand(const QString &line) = 0;
    // A system variable's value by name: a number or a text.
    virtual QVariant getVariable(const QString &name) = 0;
    // Starts and stops the delivery of this document's events.
    virtual void attach() = 0;
    virtual void detach() = 0;

signals:
    void beginCommand(const QString &name);
    void endCommand(const QString &name);
    void beginClose();
    // The document can no longer answer: the connection to the application broke.
    void lost();
};

// The running CAD application.
class CadApplication : public QObject {
    Q_OBJECT
public:
    virtual std::shared_ptr<CadDocument> activeDocument() = 0;
    virtual void setVisible(bool visible) = 0;
    // The handle of the application's main window.
    virtual qint64 windowHandle() = 0;
    // Puts that window at the not-topmost position of the window order without moving or resizing it.
    virtual void setWindowNotTopmost(qint64 handle) = 0;
};

class CadBackend {
public:
    virtual ~CadBackend() = default;
    // The running application; none is started. Throws CadError when none runs.
    virtual std::shared_ptr<CadApplication> runningApplication() = 0;
};

}   // namespace kelvara
