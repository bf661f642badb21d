/*
 * Ties a line edit to a folder tree. The tree's FolderChanged signal refreshes the text while the
 * user is not typing, and Enter runs Go, which hands a typed absolute path to the tree. Losing
 * focus to another control puts the tree's folder back.
 */
#include "FolderPathEdit.h"

#include "DirTree.h"
#include "Dlg_Frm.h"
#include "FormatText.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>

TFolderPathEdit::TFolderPathEdit(TDirTree* tree, QWidget* parent) : QLineEdit(parent), FTree(tree)
{
    setObjectName(QStringLiteral("Chp_Path"));
    setClearButtonEnabled(true);
    RetranslateTexts();
    connect(this, &QLineEdit::returnPressed, this, &TFolderPathEdit::Go);
    if (FTree) {
        connect(FTree, &TDirTree::FolderChanged, this, [this](const QString&) {
            // Only when the field lacks focus, so a path being typed is not overwritten.
            if (!hasFocus()) ShowTreeFolder();
        });
        ShowTreeFolder();
    }
}

void TFolderPathEdit::ShowTreeFolder()
{
    const QString shown = FTree ? FTree->SelectedFolder() : QString();
    // An empty selection leaves the text unchanged, and the slash is added only when missing, so
    // "/home" shows as "/home/".
    if (!shown.isEmpty()) setText(shown.endsWith(u'/') ? shown : shown + u'/');
}

void TFolderPathEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Left for another control, the field names the folder a search will use again. A window that comes
    // on top (the message about a wrong path, a menu) leaves the typing as it is, to be put right.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        ShowTreeFolder();
}

void TFolderPathEdit::RetranslateTexts()
{
    setPlaceholderText(tr("Chemin d'un dossier ( CTRL + L )"));
    const QString hint =
        tr("Tapez ou collez le chemin d'un dossier puis Entrée : l'arborescence le sélectionne");
    setToolTip(hint);
    setStatusTip(hint);
}

void TFolderPathEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) RetranslateTexts();
    QLineEdit::changeEvent(event);
}

QString TFolderPathEdit::TypedPath() const
{
    const QString path = text().trimmed();
    // Only a lone "~" or a leading "~/" is expanded; "~user" stays literal.
    if (path == u'~' || path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

bool TFolderPathEdit::Pending() const
{
    const QString path = TypedPath();
    if (path.isEmpty() || !FTree) return false;
    // Both paths are cleaned so that "/a/b/" and "/a/b" count as the same folder.
    return QDir::cleanPath(path) != QDir::cleanPath(FTree->SelectedFolder());
}

bool TFolderPathEdit::Go()
{
    const QString path = TypedPath();
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A relative path, a non-folder, a missing tree or a refusal by the tree all give the same
    // message, which quotes the text as typed rather than the expanded path.
    if (!info.isAbsolute() || !info.isDir() || !FTree || !FTree->SelectFolder(QDir::cleanPath(path))) {
        ShowInfo(window(), FormatText(tr("Le dossier \" §0 \" n'existe pas"), text().trimmed()));
        setFocus();
        return false;
    }
    ShowTreeFolder();
    return true;
}

void TFolderPathEdit::Enter()
{
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}
