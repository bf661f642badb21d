// Small real folder trees in the test's temporary folder, and a recorder of a search's events.
#pragma once

#include "FileGrep.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{";
    for (const QString& s : l)
        *os << "\n  \"" << s.toStdString() << "\"";
    *os << " }";
}

class TTree
{
public:
    TTree();
    ~TTree();
    // The root folder, without a trailing "/".
    QString Root() const { return FDir.path(); }
    // Creates the file (and its folders) with the given content; returns its full path.
    QString File(const QString& rel, const QByteArray& content = {});
    QString Dir(const QString& rel);
    // Sets the modification time (and access time) of an entry.
    void Touch(const QString& rel, const QDateTime& local);

private:
    QTemporaryDir FDir;
};

// Records every event of a component as text lines: "DIR path", "FILE name", "FOUND string", "CANCEL",
// "FINISHED", "END", with the root folder written as "<root>".
struct TRecorder
{
    explicit TRecorder(TFileGrep& grep, const QString& root, bool files = true);
    QStringList Events;
    QStringList Found() const;
};

bool RunningAsRoot();
