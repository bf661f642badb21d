// Accessible names given to the controls of a window: where each comes from, what it never replaces,
// and that it follows the texts when they change.
#include "AccessNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

// Qt Test case for ApplyAccessibleNames and InstallAccessibleNames, run through QTEST_MAIN, with
// its moc file included at the end.
class TestAccessNames : public QObject
{
    Q_OBJECT

private slots:
    void EveryFocusableControlGetsANameFromWhatItShows()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Fenêtre"));
        auto* layout = new QVBoxLayout(&window);
        auto* label = new QLabel(QStringLiteral("&Dossier :"), &window);
        auto* folder = new QLineEdit(&window);
        // The buddy label names the line edit after its mnemonic ampersand and its trailing " :"
        // are removed, which gives Dossier.
        label->setBuddy(folder);
        auto* masks = new QComboBox(&window);
        masks->setEditable(true);
        // The tool tip becomes the description, and its first sentence, cut at the period, becomes
        // the name.
        masks->setToolTip(QStringLiteral("Masques des fichiers. Séparés par un point virgule."));
        auto* go = new QPushButton(QStringLiteral("&Rechercher"), &window);
        go->setToolTip(QStringLiteral("Lance la recherche dans le dossier choisi"));
        auto* tool = new QToolButton(&window); // an icon only: its tool tip speaks for it
        // The rich-text tags are stripped. The whole tool tip then becomes the name and no
        // description is set, just as the check box gets its name from its status tip.
        tool->setToolTip(QStringLiteral("<b>Choisir</b> un dossier"));
        auto* sub = new QCheckBox(&window);
        sub->setStatusTip(QStringLiteral("Inclure les sous-dossiers"));
        auto* group = new QGroupBox(QStringLiteral("Résultats"), &window);
        // The list inside the group box is named after the group's title.
        auto* list = new QListView(group);
        (new QVBoxLayout(group))->addWidget(list);
        auto* named = new QLineEdit(&window);
        // A name set beforehand is never replaced, but the tool tip still becomes the description.
        named->setAccessibleName(QStringLiteral("Nom choisi"));
        named->setToolTip(QStringLiteral("Autre texte"));
        auto* lone = new QLineEdit(&window); // nothing says what it is but its window
        auto* find = new QLineEdit(&window); // punctuation inside brackets does not end the name
        find->setToolTip(QStringLiteral("Texte à chercher ( CTRL + F ; F3 : suivant ). Entrée cherche"));
        auto* passive = new QLabel(QStringLiteral("texte"), &window);
        const QList<QWidget*> controls = {label, folder, masks, go,   tool,   sub,
                                          group, named,  lone,  find, passive};
        for (QWidget* w : controls)
            layout->addWidget(w);

        // Called once after all widgets exist. Only the widgets that take focus get names, so the
        // plain label stays unnamed.
        ApplyAccessibleNames(&window);
        const struct
        {
            QWidget* Control;
            QString Name, Description;
        } cases[] = {
            {folder, QStringLiteral("Dossier"), QString()},
            {masks, QStringLiteral("Masques des fichiers"),
             QStringLiteral("Masques des fichiers. Séparés par un point virgule.")},
            {go, QStringLiteral("Rechercher"), QStringLiteral("Lance la recherche dans le dossier choisi")},
            {tool, QStringLiteral("Choisir un dossier"), QString()},
            {sub, QStringLiteral("Inclure les sous-dossiers"), QString()},
            {list, QStringLiteral("Résultats"), QString()},
            {named, QStringLiteral("Nom choisi"), QStringLiteral("Autre texte")},
            {lone, QStringLiteral("Fenêtre"), QString()},
            {find, QStringLiteral("Texte à chercher ( CTRL + F ; F3 : suivant )"),
             QStringLiteral("Texte à chercher ( CTRL + F ; F3 : suivant ). Entrée cherche")},
            {passive, QString(), QString()}, // takes no focus: left alone
        };
        for (const auto& c : cases) {
            QCOMPARE(c.Control->accessibleName(), c.Name);
            QCOMPARE(c.Control->accessibleDescription(), c.Description);
        }
        // The line edit of the editable combo box is named as its combo box.
        QCOMPARE(masks->lineEdit()->accessibleName(), QStringLiteral("Masques des fichiers"));
    }

    void NamesFollowTheTextsOnShowAndLanguageChange()
    {
        // Installed before the window is built, so names are given when the window is shown and
        // again on a language change, with no call to ApplyAccessibleNames.
        InstallAccessibleNames();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        edit->setToolTip(QStringLiteral("Taille minimale"));
        auto* fixed = new QLineEdit(&window);
        fixed->setAccessibleName(QStringLiteral("Fixe"));
        layout->addWidget(edit);
        layout->addWidget(fixed);
        window.show();
        // The first check waits until the window is exposed, after the names given on show are in
        // place.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(edit->accessibleName(), QStringLiteral("Taille minimale"));

        edit->setToolTip(QStringLiteral("Minimum size"));
        fixed->setToolTip(QStringLiteral("Whatever"));
        QEvent change(QEvent::LanguageChange);
        // Sent straight to the window. The new tool tip renames the edit, while the fixed name
        // stays and the tool tip only becomes its description.
        QApplication::sendEvent(&window, &change);
        QCOMPARE(edit->accessibleName(), QStringLiteral("Minimum size"));
        QCOMPARE(fixed->accessibleName(), QStringLiteral("Fixe"));
        QCOMPARE(fixed->accessibleDescription(), QStringLiteral("Whatever"));
    }
};

QTEST_MAIN(TestAccessNames)
#include "tst_accessnames.moc"
