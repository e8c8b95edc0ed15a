#pragma once
// Every message box, input box and file dialog goes through this interface.
// The desktop program installs the widget implementation (platform/ui);
// tests install ScriptedDialogs, which answers from a queue and records what
// was asked, so no test ever blocks on a modal window. Logic libraries never
// call it: they report through callbacks and the screens decide what to show.

#include "platform/Result.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qhs {

enum class MsgIcon { Information, Warning, Error, Question };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A box with an OK button.
    virtual void message(MsgIcon icon, const QString& caption, const QString& text) = 0;
    // A box with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& caption, const QString& text) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
    // An input box whose text is not shown as typed (a password); nullopt
    // when cancelled. Nothing typed in it is kept or recorded by the dialogs.
    virtual std::optional<QString> inputPassword(const QString& caption, const QString& prompt) = 0;
    // File and folder dialogs; empty string when cancelled. filter as in QFileDialog.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& dir) = 0;

    // Shorthands for the captions the program uses.
    void aviso(const QString& text) { message(MsgIcon::Warning, QStringLiteral("Aviso"), text); }
    void atencao(const QString& text) { message(MsgIcon::Warning, QStringLiteral("Atenção"), text); }
    void erro(const QString& text) { message(MsgIcon::Error, QStringLiteral("Erro"), text); }
    void info(const QString& text) { message(MsgIcon::Information, QStringLiteral("Aviso"), text); }

    // Shows what a logic function returned: nothing when ok without a note;
    // a note as "Aviso", a refusal as "Atenção", a failure as "Erro".
    void show(const Status& status);
};

// The process's dialogs. Defaults to ScriptedDialogs with no answers (every
// question answered No, every input cancelled) until a program installs one.
Dialogs& dialogs();
void setDialogs(std::unique_ptr<Dialogs> d);

// Answers from queues and records every call. Used by tests and headless runs.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // "message", "yesno", "input", "password", "open", "save", "folder"
        QString caption;
        QString text;
        MsgIcon icon = MsgIcon::Information;
    };

    void message(MsgIcon icon, const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    // Answered from inputAnswers too; recorded as kind "password".
    std::optional<QString> inputPassword(const QString& caption, const QString& prompt) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& dir) override;

    // Queues: consumed in order. An empty queue answers No / cancel / "".
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> fileAnswers;  // open, save and folder dialogs share one queue

    std::vector<Shown> shown;

    // An error box (MsgIcon::Error) that the test did not announce is a
    // fault: it goes to onUnexpectedError, which the test runner makes a
    // test failure. A test that provokes errors on purpose announces how many.
    void expectErrors(int count) { m_expectedErrors += count; }
    int expectedErrorsLeft() const { return m_expectedErrors; }
    static inline std::function<void(const QString& caption, const QString& text)> onUnexpectedError;

    // Texts of every message box shown, in order.
    QStringList messages() const;
    void clear() { shown.clear(); }

private:
    int m_expectedErrors = 0;
};

// Installs a fresh ScriptedDialogs as the process's dialogs and returns it.
ScriptedDialogs& installScriptedDialogs();

}  // namespace qhs
