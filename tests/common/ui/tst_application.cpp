// The program's application object: Qt's own event loop, an environment left as it was given.
#include "WinTools.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void RunsOnQtsOwnLoop()
    {
        // The dispatcher's class name shows which event loop Qt picked; a name containing "Glib"
        // would mean the GLib-based loop was chosen instead of Qt's own.
        const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
        QVERIFY(loop);
        const QByteArray kind = loop->metaObject()->className();
        QVERIFY2(!kind.contains("Glib"), kind.constData());
    }

    void StartedProgramsDoNotInheritTheChoice()
    {
        // QT_NO_GLIB must not be set in this process either, so a child cannot inherit it; the
        // child prints its whole environment, and finding "HOME=" proves the output was really
        // read before the variable is checked as absent.
        QVERIFY(qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
        QProcess child;
        child.start(QStringLiteral("/usr/bin/env"), {});
        QVERIFY(child.waitForFinished(10000));
        const QByteArray env = child.readAllStandardOutput();
        QVERIFY(env.contains("HOME="));
        QVERIFY(!env.contains("QT_NO_GLIB"));
    }

    void TimersAndPostedEventsStillArrive()
    {
        bool timed = false, posted = false;
        // A zero-delay timer and a queued call both need the running event loop; QTRY_VERIFY keeps
        // processing events until both flags are set or its timeout ends.
        QTimer::singleShot(0, this, [&] { timed = true; });
        QMetaObject::invokeMethod(
            this, [&] { posted = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(timed && posted);
    }
};

int main(int argc, char** argv)
{
    // The application object is created before the test object and is held until qExec has
    // returned.
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
