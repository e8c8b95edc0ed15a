/*
 * Holds the process's one Dialogs object in a function-local static that starts as a
 * ScriptedDialogs with empty queues; setDialogs replaces it and destroys the previous one. show
 * routes a Status to a shorthand box by severity. ScriptedDialogs records every call in shown and
 * answers from its queues in order, and counts off announced error boxes before passing further
 * ones to onUnexpectedError.
 */
#include "platform/Dialogs.h"

namespace qhs {

namespace {
std::unique_ptr<Dialogs>& current()
{
    // Created on first use; a reference taken from dialogs() earlier refers to the destroyed
    // object after setDialogs.
    static std::unique_ptr<Dialogs> d = std::make_unique<ScriptedDialogs>();
    return d;
}
}  // namespace

Dialogs& dialogs()
{
    return *current();
}

void setDialogs(std::unique_ptr<Dialogs> d)
{
    current() = std::move(d);
}

ScriptedDialogs& installScriptedDialogs()
{
    auto d = std::make_unique<ScriptedDialogs>();
    // The reference is taken before ownership moves, since d is empty after the move.
    ScriptedDialogs& ref = *d;
    setDialogs(std::move(d));
    return ref;
}

void Dialogs::show(const Status& status)
{
    // An empty message shows nothing, whatever its severity.
    if (status.message().isEmpty())
        return;
    switch (status.severity()) {
    case Severity::Info:
        info(status.message());
        break;
    case Severity::Warning:
        atencao(status.message());
        break;
    case Severity::Error:
        erro(status.message());
        break;
    }
}

void ScriptedDialogs::message(MsgIcon icon, const QString& caption, const QString& text)
{
    shown.push_back({QStringLiteral("message"), caption, text, icon});
    // Only error boxes count against the announced errors.
    if (icon != MsgIcon::Error)
        return;
    // Announced errors are used up first: after expectErrors(1), the first error box is absorbed
    // and the second reaches onUnexpectedError when one is set.
    if (m_expectedErrors > 0)
        --m_expectedErrors;
    else if (onUnexpectedError)
        onUnexpectedError(caption, text);
}

bool ScriptedDialogs::askYesNo(const QString& caption, const QString& text)
{
    shown.push_back({QStringLiteral("yesno"), caption, text, MsgIcon::Question});
    // An empty queue answers No.
    if (yesNoAnswers.empty())
        return false;
    const bool a = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::inputText(const QString& caption, const QString& prompt, const QString&)
{
    shown.push_back({QStringLiteral("input"), caption, prompt, MsgIcon::Question});
    if (inputAnswers.empty())
        return std::nullopt;
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::inputPassword(const QString& caption, const QString& prompt)
{
    // Shares inputAnswers with inputText, so answers must be queued in the order the text and
    // password boxes are asked.
    shown.push_back({QStringLiteral("password"), caption, prompt, MsgIcon::Question});
    if (inputAnswers.empty())
        return std::nullopt;
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

// Open, save and folder dialogs draw from this one queue; an empty queue gives "", the cancel
// answer.
static QString takeFile(std::deque<QString>& q)
{
    if (q.empty())
        return {};
    QString a = q.front();
    q.pop_front();
    return a;
}

QString ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&)
{
    shown.push_back({QStringLiteral("open"), caption, {}, MsgIcon::Question});
    return takeFile(fileAnswers);
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&)
{
    shown.push_back({QStringLiteral("save"), caption, {}, MsgIcon::Question});
    return takeFile(fileAnswers);
}

QString ScriptedDialogs::chooseFolder(const QString& caption, const QString&)
{
    shown.push_back({QStringLiteral("folder"), caption, {}, MsgIcon::Question});
    return takeFile(fileAnswers);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList l;
    // Only message boxes count; questions, inputs and file dialogs are left out.
    for (const auto& s : shown)
        if (s.kind == u"message")
            l << s.text;
    return l;
}

}  // namespace qhs
