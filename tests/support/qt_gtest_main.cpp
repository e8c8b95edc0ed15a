// Test entry: a Qt application object (GUI or core) around GoogleTest, with
// the process formats set as the programs set them.
#include "platform/Dialogs.h"
#include "platform/Formats.h"

#include <gtest/gtest.h>

#ifdef QHS_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    App app(argc, argv);
    qhs::fmt::applyProcessFormats();
    // An error box that a test did not announce (ScriptedDialogs::expectErrors)
    // fails that test: errors must not vanish into the scripted dialogs.
    qhs::ScriptedDialogs::onUnexpectedError = [](const QString& caption, const QString& text) {
        ADD_FAILURE() << "unexpected error box [" << caption.toStdString() << "] " << text.toStdString();
    };
    return RUN_ALL_TESTS();
}
