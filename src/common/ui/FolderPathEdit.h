// A field above a folder tree where a folder path is typed or pasted: Enter selects that folder in the
// tree; a path that is not an existing folder is reported and nothing changes. The field shows the
// folder the tree selects.
#pragma once

#include <QLineEdit>

class TDirTree;

class TFolderPathEdit : public QLineEdit
{
    Q_OBJECT
public:
    TFolderPathEdit(TDirTree* tree, QWidget* parent = nullptr);
    // Takes the typed path ("~" stands for the home folder): true when the tree now shows it.
    bool Go();
    // Whether the text names another folder than the one the tree selects: a path typed and not yet
    // taken (a blank field names none).
    bool Pending() const;
    // Puts the focus in the field with its text selected, ready to type over it.
    void Enter();

protected:
    void changeEvent(QEvent* event) override;
    // The focus moved on within the window: a path typed and not taken gives way to the tree's folder.
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text as a folder path: trimmed, "~" expanded.
    QString TypedPath() const;
    void RetranslateTexts();
    void ShowTreeFolder();
    TDirTree* FTree;
};
