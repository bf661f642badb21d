// The shared ground of the file-operation tests: a fresh program folder in a temporary folder, names
// with extension case kept, no write fault, and an empty trash in the test's own home.
#pragma once

#include "AppFolders.h"
#include "FileOpe.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TFileOpsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Tmp.isValid());
        Root = Tmp.path() + u'/';
        QDir().mkpath(Root + "app");
        BuildAppFolders(Root + "app/");
        SetExtCaseMode(2);
        SetFileOpeWriteFault({});
        QDir(TrashDir()).removeRecursively();
    }
    void TearDown() override { SetFileOpeWriteFault({}); }

    // The trash of the test's home, and the names of the files in it.
    static QString TrashDir() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"; }
    static QStringList Trashed()
    {
        return QDir(TrashDir() + "/files").entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir Tmp;
    QString Root;
};
