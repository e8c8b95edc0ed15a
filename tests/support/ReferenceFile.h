#pragma once
// Reference-file tests: lines a test computes, compared line by line with a
// committed file. With QHS_REGEN_REFERENCE=1 the file is written instead and
// the test skipped, for a deliberate change that is then reviewed with
// `git diff` before committing.

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

// A macro, so that GTEST_SKIP and ASSERT_* end the calling test.
#define QHS_EXPECT_REFERENCE(obtained, path)                                                                       \
    do {                                                                                                           \
        const QStringList qhsObtido_ = (obtained);                                                                 \
        const QString qhsArquivo_ = (path);                                                                        \
        if (qEnvironmentVariableIntValue("QHS_REGEN_REFERENCE") == 1) {                                            \
            QFile f(qhsArquivo_);                                                                                  \
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qhsArquivo_.toStdString();          \
            f.write((qhsObtido_.join(u'\n') + u'\n').toUtf8());                                                    \
            GTEST_SKIP() << "reference written: " << qhsArquivo_.toStdString();                                    \
        }                                                                                                          \
        QFile f(qhsArquivo_);                                                                                      \
        ASSERT_TRUE(f.open(QIODevice::ReadOnly))                                                                   \
            << "missing reference " << qhsArquivo_.toStdString() << " (QHS_REGEN_REFERENCE=1 writes it)";          \
        const QStringList qhsEsperado_ = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);          \
        /* Line by line, so a failure names the value that moved. */                                               \
        for (qsizetype i = 0; i < std::max(qhsEsperado_.size(), qhsObtido_.size()); ++i)                           \
            EXPECT_EQ(qhsObtido_.value(i).toStdString(), qhsEsperado_.value(i).toStdString()) << "line " << i + 1; \
    } while (false)
