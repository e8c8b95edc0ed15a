#pragma once
// The desktop program's dialogs: Qt message boxes with Portuguese buttons.

#include "platform/Dialogs.h"

class QWidget;

namespace qhs {

class WidgetDialogs : public Dialogs {
public:
    void message(MsgIcon icon, const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial) override;
    std::optional<QString> inputPassword(const QString& caption, const QString& prompt) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& dir) override;

private:
    static QWidget* parent();
};

}  // namespace qhs
