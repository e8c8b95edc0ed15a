#include "platform/ui/WidgetDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace qhs {

QWidget* WidgetDialogs::parent()
{
    return QApplication::activeWindow();
}

void WidgetDialogs::message(MsgIcon icon, const QString& caption, const QString& text)
{
    QMessageBox box(parent());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

bool WidgetDialogs::askYesNo(const QString& caption, const QString& text)
{
    QMessageBox box(parent());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

std::optional<QString> WidgetDialogs::inputText(const QString& caption, const QString& prompt, const QString& initial)
{
    bool ok = false;
    const QString s = QInputDialog::getText(parent(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

std::optional<QString> WidgetDialogs::inputPassword(const QString& caption, const QString& prompt)
{
    bool ok = false;
    const QString s = QInputDialog::getText(parent(), caption, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

QString WidgetDialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent(), caption, dir, filter);
}

QString WidgetDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent(), caption, dir, filter);
}

QString WidgetDialogs::chooseFolder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent(), caption, dir);
}

}  // namespace qhs
