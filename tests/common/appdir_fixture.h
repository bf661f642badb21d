// A fresh program folder for each test: AppDir points at a temporary folder holding the installation
// subfolders, and the layout is rebuilt around it (the XDG folders come from tests/isolated.sh).
#pragma once

#include "AppFolders.h"
#include "IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class AppDirTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates `relative` (a folder, "/" at the end) under the temporary root; returns its full name.
    QString MakeDir(const QString& relative) const;
    // Writes `bytes` to `relative` under the temporary root; returns its full name.
    QString MakeFile(const QString& relative, const QByteArray& bytes = "x") const;
    static QByteArray ReadAll(const QString& file);
    // Files in the freedesktop trash of the test home.
    static QStringList TrashedNames();

    // A folder on a read-only medium holding `files` (relative names; those ending with "/" are
    // folders), or empty when none can be set up here (GTEST_SKIP then). As root, permissions do not
    // stop writes, so a small tmpfs is filled and remounted read-only; otherwise the folder tree is
    // made read-only by its permissions.
    QString ReadOnlyArea(const QStringList& files);

    QTemporaryDir Root; // holds "app/" (the program folder) and "user/" (a user's folder)
    QString App;        // Root + "/app/"
    QString User;       // Root + "/user/"
    QString Mounted;    // the tmpfs of ReadOnlyArea, unmounted by TearDown

private:
    int FResetHandlers = 0; // registered layout reset handlers when the test began
};
