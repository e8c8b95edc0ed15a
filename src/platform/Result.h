#pragma once
// The one way logic reports how an operation went: ok, or a message in the
// program's own words (Portuguese, as the user reads it) with a severity.
// Logic returns it and never shows it; a screen shows it through
// qhs::dialogs().show(status) (platform/Dialogs.h), qhs-cli prints it to
// standard error, a test asserts on it.
//
//   Status recalcular(...);              // ok or why not
//   Result<qint64> gravarCabecalho(...);  // a value, or why there is none
//
// Exceptions never cross a logic function's boundary: a store may throw inside
// its own transaction and turn the exception into a Status before returning.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace qhs {

enum class Severity {
    Info,     // done, with something worth telling ("3 linhas ignoradas")
    Warning,  // refused or incomplete; nothing wrong with the program or the data
    Error,    // failed: a write, a read, the port; nothing was changed
};

class [[nodiscard]] Status {
public:
    Status() = default;  // ok
    static Status ok() { return {}; }
    static Status info(QString message) { return {Severity::Info, std::move(message)}; }
    static Status warning(QString message) { return {Severity::Warning, std::move(message)}; }
    static Status error(QString message) { return {Severity::Error, std::move(message)}; }

    // An Info status is ok: the operation did what was asked.
    bool isOk() const { return m_severity == Severity::Info; }
    explicit operator bool() const { return isOk(); }
    Severity severity() const { return m_severity; }
    const QString& message() const { return m_message; }

    // The same severity with more words in front ("Avaliação 7: " + reason).
    Status prefixed(const QString& prefix) const { return {m_severity, prefix + m_message}; }

private:
    Status(Severity s, QString m) : m_severity(s), m_message(std::move(m)) {}
    Severity m_severity = Severity::Info;
    QString m_message;
};

// A value, or the Status that says why there is none.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}          // NOLINT: a value converts
    // A failure: never an ok Status (an empty Result that says ok would lie).
    Result(Status failure) : m_status(std::move(failure))  // NOLINT: so does a failure
    {
        if (m_status.isOk())
            m_status = Status::error(QStringLiteral("Erro interno: resultado sem valor."));
    }
    // A value that comes with a note (Severity::Info), e.g. lines skipped.
    Result(T value, Status note) : m_value(std::move(value)), m_status(std::move(note)) {}

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const Status& status() const { return m_status; }
    const QString& message() const { return m_status.message(); }

    // The value; asking a failed Result for it is a programming fault and
    // stops the process with the failure's message (never undefined behaviour).
    T& value() & { return checked(); }
    const T& value() const& { return const_cast<Result*>(this)->checked(); }
    T&& value() && { return std::move(checked()); }
    T* operator->() { return &checked(); }
    const T* operator->() const { return &const_cast<Result*>(this)->checked(); }
    T& operator*() & { return checked(); }
    const T& operator*() const& { return const_cast<Result*>(this)->checked(); }

private:
    T& checked()
    {
        if (!m_value)
            qFatal("Result without a value: %s", qPrintable(m_status.message()));
        return *m_value;
    }

    std::optional<T> m_value;
    Status m_status;
};

}  // namespace qhs
