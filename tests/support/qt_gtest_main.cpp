// Test entry: a Qt application object (GUI or core) around GoogleTest, with
// the process formats set as the programs set them.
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
    return RUN_ALL_TESTS();
}
